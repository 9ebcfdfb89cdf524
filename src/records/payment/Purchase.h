// Purchase: one purchase made at the store, handed from the store to the server finish and on to
// the consume.
#pragma once

#include <optional>
#include <string>

namespace rabbit {

class Purchase {
public:
    Purchase(std::string product_key, std::string payment_key, std::string reciept,
             std::optional<std::string> transaction_id = std::nullopt)
        : product_key(std::move(product_key)),
          payment_key(std::move(payment_key)),
          reciept(std::move(reciept)),
          transaction_id(std::move(transaction_id)) {}

    // The store's product id of the ruby pack; also the server's product key.
    std::string product_key;
    // The store's purchase data (its JSON text), unchanged.
    std::string payment_key;
    // The store's signature of the purchase data, unchanged.
    std::string reciept;
    // Absent for every purchase that comes from the store.
    std::optional<std::string> transaction_id;
};

}  // namespace rabbit
