// ItemUIInfoList: what the item windows keep per item: its icons, badge, stock, the explanation's
// place, texts and frame, and whether the stage forbids it. A record is made, empty, the first
// time an id is used; a field never set reads as empty (no object, 0, false, the tail's x not a
// number).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/display/Geometry.h"

namespace platform {
class DisplayObject;
}

namespace rabbit {

class Badge;

class ItemUIInfoList {
public:
    struct ItemUIInfo;

    // The five items' names and messages (their locale texts, read now) and explain frames.
    ItemUIInfoList();
    ~ItemUIInfoList();

    void setIcon(const std::string& id, std::shared_ptr<platform::DisplayObject> icon);
    std::shared_ptr<platform::DisplayObject> getIcon(const std::string& id);
    void setDarkIcon(const std::string& id, std::shared_ptr<platform::DisplayObject> icon);
    std::shared_ptr<platform::DisplayObject> getDarkIcon(const std::string& id);
    void setBadge(const std::string& id, std::shared_ptr<Badge> badge);
    std::shared_ptr<Badge> getBadge(const std::string& id);
    void setStockValue(const std::string& id, int stock);
    int getStockValue(const std::string& id);
    void setPopupLocation(const std::string& id, platform::Point location);
    platform::Point getPopupLocation(const std::string& id);
    void setItemName(const std::string& id, std::string name);
    std::string getItemName(const std::string& id);
    void setExplainFrame(const std::string& id, int frame);
    int getExplainFrame(const std::string& id);
    void setPopupMessage(const std::string& id, std::string message);
    std::string getPopupMessage(const std::string& id);
    void setFukidashiHigeX(const std::string& id, double x);
    double getFukidashiHigeX(const std::string& id);
    void setForbidden(const std::string& id, bool forbidden);
    bool getForbidden(const std::string& id);
    void setForbiddenImage(const std::string& id, std::shared_ptr<platform::DisplayObject> image);
    std::shared_ptr<platform::DisplayObject> getForbiddenImage(const std::string& id);

private:
    ItemUIInfo& info(const std::string& id);

    std::map<std::string, std::unique_ptr<ItemUIInfo>> infos_;
};

}  // namespace rabbit
