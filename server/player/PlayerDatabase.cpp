/*
 * Stores players, published codes, takeovers, sign-ins and error reports in one SQLite file, using
 * short-lived prepared statements on a shared connection. A player is spread over several tables:
 * load gathers the rows into a plain value, save writes that value whole, and saveChanges compares
 * two values and writes the rows that differ. Lists keep their order through a position column,
 * and JSON members are stored as text. Apart from the constructor, the methods here open no
 * transaction themselves, so a caller that needs several steps to succeed or fail together wraps
 * them in transaction().
 */
#include "server/player/PlayerDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace rabbitserver {

namespace {

using Json = nlohmann::json;

// Raised by the tables' layout; a file of another layout is refused rather than misread.
constexpr int SCHEMA_VERSION = 1;
// How long a write waits for another connection (a second server on the same file) to finish.
constexpr int BUSY_TIMEOUT_MS = 5000;

// Runs at every open, so each statement must do nothing when its table is already there. IF NOT
// EXISTS leaves an existing table's columns as they are, so an edited column list does not reach
// old files; that is what the version in meta guards.
const char* const SCHEMA = R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS players(
  user_id TEXT PRIMARY KEY, uuid TEXT NOT NULL, cert_num TEXT NOT NULL, system TEXT NOT NULL,
  vmoney INTEGER NOT NULL, fvmoney INTEGER NOT NULL, stamina INTEGER NOT NULL, max_stamina INTEGER NOT NULL,
  heal_time REAL NOT NULL, num_stars INTEGER NOT NULL, mail_unread INTEGER NOT NULL, profile TEXT NOT NULL,
  birthday TEXT, posts INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS items(user_id TEXT NOT NULL, item_key TEXT NOT NULL, count INTEGER NOT NULL,
  PRIMARY KEY(user_id, item_key));
CREATE TABLE IF NOT EXISTS progress(user_id TEXT NOT NULL, node_id TEXT NOT NULL, position INTEGER NOT NULL,
  entry TEXT NOT NULL, PRIMARY KEY(user_id, node_id));
CREATE TABLE IF NOT EXISTS plays(user_id TEXT NOT NULL, play_id TEXT NOT NULL, position INTEGER NOT NULL,
  node_id TEXT NOT NULL, state TEXT NOT NULL, started REAL NOT NULL, closed REAL NOT NULL,
  clear_time INTEGER NOT NULL, num_miss INTEGER NOT NULL, spent TEXT NOT NULL, log TEXT NOT NULL,
  continues INTEGER NOT NULL, PRIMARY KEY(user_id, play_id));
CREATE INDEX IF NOT EXISTS plays_by_state ON plays(user_id, state);
CREATE TABLE IF NOT EXISTS purchases(user_id TEXT NOT NULL, payment_key TEXT NOT NULL, position INTEGER NOT NULL,
  product_key TEXT NOT NULL, rubies INTEGER NOT NULL, at REAL NOT NULL, PRIMARY KEY(user_id, payment_key));
CREATE TABLE IF NOT EXISTS friends(user_id TEXT NOT NULL, position INTEGER NOT NULL, friend_id TEXT NOT NULL,
  PRIMARY KEY(user_id, position));
CREATE TABLE IF NOT EXISTS mails(user_id TEXT NOT NULL, mail_id TEXT NOT NULL, position INTEGER NOT NULL,
  asset_id TEXT NOT NULL, sent REAL NOT NULL, subject TEXT NOT NULL, message TEXT NOT NULL, rubies INTEGER NOT NULL,
  stamina INTEGER NOT NULL, items TEXT NOT NULL, status TEXT NOT NULL, received INTEGER NOT NULL,
  PRIMARY KEY(user_id, mail_id));
CREATE TABLE IF NOT EXISTS charges(user_id TEXT PRIMARY KEY, path TEXT NOT NULL, request TEXT NOT NULL,
  state TEXT NOT NULL, answer TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS services(user_id TEXT NOT NULL, service INTEGER NOT NULL, individual TEXT NOT NULL,
  PRIMARY KEY(user_id, service));
CREATE TABLE IF NOT EXISTS takeover_codes(code TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires REAL NOT NULL,
  used INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS friend_ids(code TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires REAL NOT NULL,
  used INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS takeovers(transaction_id TEXT PRIMARY KEY, from_user TEXT NOT NULL, to_user TEXT NOT NULL,
  uuid TEXT NOT NULL, committed INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sign_ins(key TEXT PRIMARY KEY, service INTEGER NOT NULL, asked_by TEXT NOT NULL,
  verifier TEXT NOT NULL, account TEXT NOT NULL, expires REAL NOT NULL, used INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sign_in_proofs(user_id TEXT NOT NULL, service INTEGER NOT NULL, account TEXT NOT NULL,
  expires REAL NOT NULL, PRIMARY KEY(user_id, service));
CREATE TABLE IF NOT EXISTS error_reports(id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT, error_code TEXT NOT NULL,
  description TEXT NOT NULL, play_data TEXT NOT NULL, at REAL NOT NULL);
)";

// One prepared statement; steps and columns by index.
class Statement {
public:
    // The SQL is read during this call alone, so callers may pass the c_str() of a temporary
    // string. When preparing fails, SQLite leaves s_ null, and the exception leaves nothing to
    // finalize.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) fail("preparing a statement");
    }
    // Also ends a read that stopped before its last row, as the single-row lookups do. Statements
    // must be gone before the connection closes, because sqlite3_close refuses while one is left.
    ~Statement() { sqlite3_finalize(s_); }
    // Two copies would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, while the columns read below count from 0. SQLITE_TRANSIENT makes
    // SQLite copy the text at once, so a temporary such as the result of dump() may die before the
    // statement runs. The explicit length keeps embedded null characters.
    Statement& bind(int i, const std::string& v) {
        check(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // An empty optional is stored as NULL, which optionalText tells apart from an empty string
    // when reading back.
    Statement& bind(int i, const std::optional<std::string>& v) {
        if (v) return bind(i, *v);
        check(sqlite3_bind_null(s_, i));
        return *this;
    }
    Statement& bind(int i, long long v) {
        check(sqlite3_bind_int64(s_, i, v));
        return *this;
    }
    // Without this overload an int argument would be ambiguous between long long and double.
    Statement& bind(int i, int v) { return bind(i, static_cast<long long>(v)); }
    Statement& bind(int i, double v) {
        check(sqlite3_bind_double(s_, i, v));
        return *this;
    }
    // True while a row is there.
    bool step() {
        // Only a row or a normal end returns; any other result, such as a lock still held after
        // the busy timeout, throws.
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail("a statement");
        return false;
    }
    // For statements whose rows don't matter, and for running one statement many times. SQLite
    // refuses new bindings on a stepped statement until it is reset, and clearing them turns a
    // parameter the next round forgets into NULL instead of the previous row's value.
    void run() {
        step();
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    // The text must be fetched before its byte count, so that the count belongs to the UTF-8 form.
    // SQLite's buffer lasts only until the next step, hence the copy. NULL reads as an empty
    // string.
    std::string text(int i) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))) : std::string();
    }
    std::optional<std::string> optionalText(int i) const {
        if (sqlite3_column_type(s_, i) == SQLITE_NULL) return std::nullopt;
        return text(i);
    }
    long long integer(int i) const { return sqlite3_column_int64(s_, i); }
    // Narrows from 64 bits without a check; it fits the columns that are written from int members.
    int whole(int i) const { return static_cast<int>(sqlite3_column_int64(s_, i)); }
    double real(int i) const { return sqlite3_column_double(s_, i); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail("binding a value");
    }
    // The message is the connection's latest error, so this has to run before any other call on
    // the connection. The flag marks SQLITE_FULL, which SQLite reports for a full disk and also
    // when the page limit of setSizeLimit is reached.
    [[noreturn]] void fail(const char* what) {
        throw PlayerDatabase::Error(std::string("[PlayerDatabase] ") + what + " failed: " + sqlite3_errmsg(db_),
                                    sqlite3_errcode(db_) == SQLITE_FULL);
    }
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

// The players row's values: ?1 the user id, ?2 to ?14 the members in the table's order.
Statement& bindPlayer(Statement& s, const Player& p) {
    // Shared by the INSERT in save, whose plain question marks number themselves 1 to 14, and the
    // UPDATE in saveChanges, which names ?1 to ?14. A new member must go into both statements,
    // this list, scalarsOf and load. dump() throws if the profile holds text that is not valid
    // UTF-8.
    return s.bind(1, p.userID)
        .bind(2, p.uuid)
        .bind(3, p.certNum)
        .bind(4, p.system)
        .bind(5, p.vmoney)
        .bind(6, p.fvmoney)
        .bind(7, p.stamina)
        .bind(8, p.maxStamina)
        .bind(9, p.healTime)
        .bind(10, p.numStars)
        .bind(11, p.mailUnread)
        .bind(12, p.profile.dump())
        .bind(13, p.birthday)
        .bind(14, p.posts);
}

// A plays row's values but its position: ?1 the user id, ?2 the play id, ?3 to ?11 the rest in
// the table's order.
Statement& bindPlay(Statement& s, const std::string& userID, const Play& x) {
    // Returns the statement without running it, so that save can still bind the position as ?12;
    // the statements in saveChanges need no such value.
    return s.bind(1, userID)
        .bind(2, x.playId)
        .bind(3, x.nodeId)
        .bind(4, x.state)
        .bind(5, x.started)
        .bind(6, x.closed)
        .bind(7, x.clearTime)
        .bind(8, x.numMiss)
        .bind(9, x.spent.dump())
        .bind(10, x.log.dump())
        .bind(11, x.continues);
}

// Replaces the row of the same user and mail id, so one statement serves both a new mail and a
// changed or moved one.
const char* const PUT_MAIL =
    "INSERT OR REPLACE INTO mails(user_id, mail_id, position, asset_id, sent, subject, message, rubies, stamina, items, "
    "status, received) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)";

// The items become one JSON object in a text column: two of ITEM_KASHIWA are stored as
// {"ITEM_KASHIWA":2}, and no items as {}.
void putMail(Statement& s, const std::string& userID, const Mail& m, long long position) {
    s.bind(1, userID)
        .bind(2, m.mailId)
        .bind(3, position)
        .bind(4, m.assetId)
        .bind(5, m.sent)
        .bind(6, m.subject)
        .bind(7, m.message)
        .bind(8, m.rubies)
        .bind(9, m.stamina)
        .bind(10, Json(m.items).dump())
        .bind(11, m.status)
        .bind(12, m.received ? 1 : 0)
        .run();
}

// Parses without exceptions, so one damaged column yields the fallback and not a failed load. Only
// the syntax is tested: valid JSON of another type passes through, and a caller that needs an
// object has to check for it.
Json parsed(const std::string& text, const Json& fallback) {
    Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? fallback : j;
}

}  // namespace

PlayerDatabase::PlayerDatabase(const std::filesystem::path& file) : file_(file) {
    // SQLite creates a missing file but not its folder.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    // FULLMUTEX lets several threads use this connection by taking their calls one at a time. A
    // transaction still belongs to the connection and not to a thread, so another thread's
    // statements would fall into it.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still returns a handle that has to be closed. The message lives in
        // that handle, so it is copied first.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("[PlayerDatabase] cannot open " + file.string() + ": " + why);
    }
    // An exception from a constructor skips the destructor, so the catch below closes the
    // connection itself.
    try {
        sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
        // With a write-ahead log, readers can go on while another connection writes.
        exec("PRAGMA journal_mode=WAL");
        // Each commit reaches the disk before its answer is sent.
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
        // Tables, version and counter appear together or not at all. When two servers open a new
        // file at once, the second waits at BEGIN IMMEDIATE and then finds the version row already
        // written.
        transaction([&] {
            exec(SCHEMA);
            Statement get(db_, "SELECT value FROM meta WHERE key='schema'");
            if (get.step()) {
                // Throwing here also rolls back any tables that SCHEMA has just added to the file
                // of another layout.
                if (get.text(0) != std::to_string(SCHEMA_VERSION))
                    throw std::runtime_error("[PlayerDatabase] " + file.string() + " has another layout");
            } else {
                // No version row means a new file: it gets its version and the first user id to
                // hand out, which newUserID reads later.
                Statement(db_, "INSERT INTO meta(key, value) VALUES('schema', ?)").bind(1, std::to_string(SCHEMA_VERSION)).run();
                Statement(db_, "INSERT INTO meta(key, value) VALUES('next_user_id', ?)")
                    .bind(1, std::to_string(FIRST_USER_ID))
                    .run();
            }
        });
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

PlayerDatabase::~PlayerDatabase() { sqlite3_close(db_); }

// sqlite3_exec runs all the statements in the string, which SCHEMA depends on. The error text is
// allocated by SQLite and must be freed, so it is copied before the throw. The mask reduces an
// extended result code to its primary one before the comparison with SQLITE_FULL.
void PlayerDatabase::exec(const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string why = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw Error("[PlayerDatabase] " + file_.string() + ": " + why, (rc & 0xff) == SQLITE_FULL);
    }
}

// IMMEDIATE takes the write lock at the start, so what work reads cannot be changed by another
// connection before work writes. Calls cannot be nested: SQLite refuses BEGIN inside an open
// transaction.
void PlayerDatabase::transaction(const std::function<void()>& work) {
    exec("BEGIN IMMEDIATE");
    try {
        work();
    } catch (...) {
        // Calls SQLite directly because exec would throw if SQLite had already rolled back by
        // itself, as it may on a full disk, and the original exception would be lost.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec("COMMIT");
}

std::optional<std::string> PlayerDatabase::deviceOf(const std::string& userID) {
    Statement s(db_, "SELECT uuid FROM players WHERE user_id = ?");
    s.bind(1, userID);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

namespace {
// The table of a kind of published code (a fixed name, never outside input).
std::string codeTable(PlayerDatabase::CodeKind kind) {
    // SQLite cannot bind a table name as a parameter, so the name is joined into the SQL text.
    return kind == PlayerDatabase::CodeKind::Takeover ? "takeover_codes" : "friend_ids";
}
}  // namespace

// A user holds one code of each kind, so publishing a new one withdraws the old, used or not. The
// plain INSERT fails if the code already exists for another user; inside a transaction that
// failure also brings the deleted code back.
void PlayerDatabase::putCode(CodeKind kind, const std::string& code, const std::string& userID, double expires) {
    const std::string table = codeTable(kind);
    Statement(db_, ("DELETE FROM " + table + " WHERE user_id = ?").c_str()).bind(1, userID).run();
    Statement(db_, ("INSERT INTO " + table + "(code, user_id, expires, used) VALUES(?,?,?,0)").c_str())
        .bind(1, code)
        .bind(2, userID)
        .bind(3, expires)
        .run();
}

// Used and expired codes are returned as well, with their flag and time, so the caller can tell
// them from an unknown code and must judge them itself.
std::optional<PlayerDatabase::PublishedCode> PlayerDatabase::code(CodeKind kind, const std::string& code) {
    Statement s(db_, ("SELECT user_id, expires, used FROM " + codeTable(kind) + " WHERE code = ?").c_str());
    s.bind(1, code);
    if (!s.step()) return std::nullopt;
    return PublishedCode{s.text(0), s.real(1), s.integer(2) != 0};
}

// The row stays, so a later lookup finds the code marked as used. An unknown code changes nothing
// and raises no error.
void PlayerDatabase::useCode(CodeKind kind, const std::string& code) {
    Statement(db_, ("UPDATE " + codeTable(kind) + " SET used = 1 WHERE code = ?").c_str()).bind(1, code).run();
}

// The code the user can still give out: unused, and valid up to and including its expiry. With
// expires 100 it is found at now 100 but not at 100.5.
std::optional<std::string> PlayerDatabase::codeOf(CodeKind kind, const std::string& userID, double now) {
    Statement s(db_, ("SELECT code FROM " + codeTable(kind) + " WHERE user_id = ? AND used = 0 AND expires >= ?").c_str());
    s.bind(1, userID).bind(2, now);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

// A transaction id that is already recorded fails on the primary key and does not overwrite the
// earlier takeover.
void PlayerDatabase::addTakeover(const std::string& transactionID, const Takeover& t) {
    Statement(db_, "INSERT INTO takeovers(transaction_id, from_user, to_user, uuid, committed) VALUES(?,?,?,?,?)")
        .bind(1, transactionID)
        .bind(2, t.fromUser)
        .bind(3, t.toUser)
        .bind(4, t.uuid)
        .bind(5, t.committed ? 1 : 0)
        .run();
}

std::optional<PlayerDatabase::Takeover> PlayerDatabase::takeover(const std::string& transactionID) {
    Statement s(db_, "SELECT from_user, to_user, uuid, committed FROM takeovers WHERE transaction_id = ?");
    s.bind(1, transactionID);
    if (!s.step()) return std::nullopt;
    return Takeover{s.text(0), s.text(1), s.text(2), s.integer(3) != 0};
}

// Moves the uuid recorded with the takeover onto the receiving player, then marks the takeover as
// committed. The two updates belong in one transaction, otherwise a failure between them leaves
// the device changed and the takeover open.
void PlayerDatabase::commitTakeover(const std::string& transactionID) {
    const std::optional<Takeover> t = takeover(transactionID);
    if (!t) throw std::logic_error("[PlayerDatabase] no takeover " + transactionID);
    Statement(db_, "UPDATE players SET uuid = ? WHERE user_id = ?").bind(1, t->uuid).bind(2, t->toUser).run();
    Statement(db_, "UPDATE takeovers SET committed = 1 WHERE transaction_id = ?").bind(1, transactionID).run();
}

// Replaces the whole row of that key, so the same call starts a sign-in and later records its
// account or its use; the caller has to pass every member again.
void PlayerDatabase::putSignIn(const std::string& key, const SignIn& in) {
    Statement(db_,
              "INSERT OR REPLACE INTO sign_ins(key, service, asked_by, verifier, account, expires, used) "
              "VALUES(?,?,?,?,?,?,?)")
        .bind(1, key)
        .bind(2, in.service)
        .bind(3, in.askedBy)
        .bind(4, in.verifier)
        .bind(5, in.account)
        .bind(6, in.expires)
        .bind(7, in.used ? 1 : 0)
        .run();
}

// Expired and used sign-ins are returned too; the caller checks both.
std::optional<PlayerDatabase::SignIn> PlayerDatabase::signIn(const std::string& key) {
    Statement s(db_, "SELECT service, asked_by, verifier, account, expires, used FROM sign_ins WHERE key = ?");
    s.bind(1, key);
    if (!s.step()) return std::nullopt;
    return SignIn{s.whole(0), s.text(1), s.text(2), s.text(3), s.real(4), s.integer(5) != 0};
}

// A user has one proof per service: a newer one replaces both the account and the expiry of the
// last.
void PlayerDatabase::putProof(const std::string& userID, int service, const std::string& account, double expires) {
    Statement(db_, "INSERT OR REPLACE INTO sign_in_proofs(user_id, service, account, expires) VALUES(?,?,?,?)")
        .bind(1, userID)
        .bind(2, service)
        .bind(3, account)
        .bind(4, expires)
        .run();
}

// As in codeOf, the moment of expiry itself still counts as valid.
std::optional<std::string> PlayerDatabase::proof(const std::string& userID, int service, double now) {
    Statement s(db_, "SELECT account FROM sign_in_proofs WHERE user_id = ? AND service = ? AND expires >= ?");
    s.bind(1, userID).bind(2, service).bind(3, now);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

std::vector<std::string> PlayerDatabase::linkedPlayers(int service, const std::string& account) {
    // Service 1 is the social network, linked through the profile; any other through the
    // services a player registered.
    Statement s(db_, service == 1
                         ? "SELECT user_id FROM players WHERE json_valid(profile) AND "
                           "CAST(json_extract(profile, '$.twitter_id') AS TEXT) = ? ORDER BY user_id"
                         : "SELECT user_id FROM services WHERE service = ? AND individual = ? ORDER BY user_id");
    // The first query has one parameter and the second has two; binding a second value to the
    // first would throw.
    if (service == 1)
        s.bind(1, account);
    else
        s.bind(1, service).bind(2, account);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

// Hands out the stored number and stores the next: with the counter at 1000 it returns "1000" and
// leaves 1001. It needs a surrounding transaction, or two servers on the same file could read the
// same number before either writes.
std::string PlayerDatabase::newUserID() {
    Statement get(db_, "SELECT value FROM meta WHERE key='next_user_id'");
    if (!get.step()) throw std::runtime_error("[PlayerDatabase] the user id counter is missing");
    const long long next = std::stoll(get.text(0));
    Statement(db_, "UPDATE meta SET value = ? WHERE key='next_user_id'").bind(1, std::to_string(next + 1)).run();
    return std::to_string(next);
}

long long PlayerDatabase::playerCount() {
    Statement s(db_, "SELECT COUNT(*) FROM players");
    // COUNT(*) yields exactly one row even for an empty table, so the result of step needs no
    // check.
    s.step();
    return s.integer(0);
}

std::vector<std::string> PlayerDatabase::playersLinkedTo(const std::string& twitterID) {
    Statement s(db_, "SELECT user_id FROM players WHERE json_extract(profile, '$.twitter_id') = ? ORDER BY user_id");
    s.bind(1, twitterID);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

std::vector<std::string> PlayerDatabase::playersBefriending(const std::string& friendID) {
    // Looks from the other side: whose lists hold this friend. The key of friends is the position,
    // so one list may hold the same id twice, and DISTINCT reports its owner once.
    Statement s(db_, "SELECT DISTINCT user_id FROM friends WHERE friend_id = ? ORDER BY user_id");
    s.bind(1, friendID);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

// Gives nullopt for an unknown user before reading the other tables. Those are read by separate
// statements, so only a surrounding transaction guarantees that they all show the same moment.
// With anything but Plays::All the player carries just the open plays, which suits saveChanges but
// not save.
std::optional<Player> PlayerDatabase::load(const std::string& userID, Plays which) {
    Statement s(db_,
                "SELECT uuid, cert_num, system, vmoney, fvmoney, stamina, max_stamina, heal_time, num_stars, "
                "mail_unread, profile, birthday, posts FROM players WHERE user_id = ?");
    s.bind(1, userID);
    if (!s.step()) return std::nullopt;
    Player p;
    p.userID = userID;
    p.uuid = s.text(0);
    p.certNum = s.text(1);
    p.system = s.text(2);
    p.vmoney = s.whole(3);
    p.fvmoney = s.whole(4);
    p.stamina = s.whole(5);
    p.maxStamina = s.whole(6);
    p.healTime = s.real(7);
    p.numStars = s.whole(8);
    p.mailUnread = s.whole(9);
    p.profile = parsed(s.text(10), Json::object());
    p.birthday = s.optionalText(11);
    p.posts = s.whole(12);

    Statement items(db_, "SELECT item_key, count FROM items WHERE user_id = ?");
    items.bind(1, userID);
    while (items.step()) p.items[items.text(0)] = items.whole(1);
    Statement progress(db_, "SELECT entry FROM progress WHERE user_id = ? ORDER BY position");
    progress.bind(1, userID);
    while (progress.step()) p.progress.push_back(parsed(progress.text(0), Json::object()));
    // The literal 'open' has to stay equal to Play::OPEN; the index plays_by_state serves this
    // query, so a long history is not read.
    Statement plays(db_, which == Plays::All
                             ? "SELECT play_id, node_id, state, started, closed, clear_time, num_miss, spent, log, "
                               "continues FROM plays WHERE user_id = ? ORDER BY position"
                             : "SELECT play_id, node_id, state, started, closed, clear_time, num_miss, spent, log, "
                               "continues FROM plays WHERE user_id = ? AND state = 'open' ORDER BY position");
    plays.bind(1, userID);
    while (plays.step()) {
        Play play;
        play.playId = plays.text(0);
        play.nodeId = plays.text(1);
        play.state = plays.text(2);
        play.started = plays.real(3);
        play.closed = plays.real(4);
        play.clearTime = plays.whole(5);
        play.numMiss = plays.whole(6);
        play.spent = parsed(plays.text(7), Json::object());
        play.log = parsed(plays.text(8), Json::array());
        play.continues = plays.whole(9);
        p.plays.push_back(std::move(play));
    }
    Statement purchases(db_, "SELECT payment_key, product_key, rubies, at FROM purchases WHERE user_id = ? ORDER BY position");
    purchases.bind(1, userID);
    while (purchases.step())
        p.purchases.push_back({purchases.text(0), purchases.text(1), purchases.whole(2), purchases.real(3)});
    Statement friends(db_, "SELECT friend_id FROM friends WHERE user_id = ? ORDER BY position");
    friends.bind(1, userID);
    while (friends.step()) p.friends.push_back(friends.text(0));
    Statement mails(db_,
                    "SELECT mail_id, asset_id, sent, subject, message, rubies, stamina, items, status, received FROM mails "
                    "WHERE user_id = ? ORDER BY position");
    mails.bind(1, userID);
    while (mails.step()) {
        Mail m;
        m.mailId = mails.text(0);
        m.assetId = mails.text(1);
        m.sent = mails.real(2);
        m.subject = mails.text(3);
        m.message = mails.text(4);
        m.rubies = mails.whole(5);
        m.stamina = mails.whole(6);
        // parsed lets through any valid JSON, so the type is checked here, and counts that are not
        // integers are dropped: {"A":2,"B":"x"} loads as A = 2 alone.
        const Json items = parsed(mails.text(7), Json::object());
        if (items.is_object())
            for (const auto& [k, n] : items.items())
                if (n.is_number_integer()) m.items[k] = n.get<int>();
        m.status = mails.text(8);
        m.received = mails.integer(9) != 0;
        p.mails.push_back(std::move(m));
    }
    Statement charge(db_, "SELECT path, request, state, answer FROM charges WHERE user_id = ?");
    charge.bind(1, userID);
    // There is at most one row per user; without one, lastCharge stays empty.
    if (charge.step())
        p.lastCharge = ChargeAnswer{charge.text(0), charge.text(1), charge.text(2), parsed(charge.text(3), Json::object())};
    Statement services(db_, "SELECT service, individual FROM services WHERE user_id = ?");
    services.bind(1, userID);
    while (services.step()) p.services[services.whole(0)] = services.text(1);
    return p;
}

// Writes the whole player, whether or not it was stored before. Rows are deleted and written again
// along the way, so it belongs in a transaction: a failure halfway would otherwise lose items,
// friends or mails.
void PlayerDatabase::save(const Player& p) {
    Statement row(db_,
                  "INSERT OR REPLACE INTO players(user_id, uuid, cert_num, system, vmoney, fvmoney, stamina, max_stamina, "
                  "heal_time, num_stars, mail_unread, profile, birthday, posts) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    bindPlayer(row, p).run();
    // These tables are emptied first, so that entries the player no longer has disappear. Plays
    // and purchases are left out, and their rows are replaced by key further down.
    for (const char* table : {"items", "progress", "friends", "services", "mails"}) {
        Statement(db_, (std::string("DELETE FROM ") + table + " WHERE user_id = ?").c_str()).bind(1, p.userID).run();
    }
    Statement item(db_, "INSERT INTO items(user_id, item_key, count) VALUES(?,?,?)");
    for (const auto& [k, n] : p.items) item.bind(1, p.userID).bind(2, k).bind(3, n).run();
    // An entry without a node_id is stored under an empty key. Among entries with the same key the
    // last one replaces the others.
    Statement entry(db_, "INSERT OR REPLACE INTO progress(user_id, node_id, position, entry) VALUES(?,?,?,?)");
    int position = 0;
    for (const auto& e : p.progress)
        entry.bind(1, p.userID).bind(2, e.value("node_id", "")).bind(3, position++).bind(4, e.dump()).run();
    // Plays and purchases are only ever added or changed, never removed.
    Statement play(db_,
                   "INSERT OR REPLACE INTO plays(user_id, play_id, position, node_id, state, started, closed, "
                   "clear_time, num_miss, spent, log, continues) VALUES(?1, ?2, ?12, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    // Positions count from 0 over p.plays, so the player must have been loaded with all plays; a
    // partial list would get positions that other stored plays already hold.
    position = 0;
    for (const auto& x : p.plays) bindPlay(play, p.userID, x).bind(12, position++).run();
    Statement purchase(db_,
                       "INSERT OR REPLACE INTO purchases(user_id, payment_key, position, product_key, rubies, at) "
                       "VALUES(?,?,?,?,?,?)");
    position = 0;
    for (const auto& x : p.purchases)
        purchase.bind(1, p.userID).bind(2, x.paymentKey).bind(3, position++).bind(4, x.productKey).bind(5, x.rubies).bind(6, x.at).run();
    Statement friendRow(db_, "INSERT INTO friends(user_id, position, friend_id) VALUES(?,?,?)");
    position = 0;
    for (const auto& f : p.friends) friendRow.bind(1, p.userID).bind(2, position++).bind(3, f).run();
    Statement service(db_, "INSERT INTO services(user_id, service, individual) VALUES(?,?,?)");
    for (const auto& [number, individual] : p.services) service.bind(1, p.userID).bind(2, number).bind(3, individual).run();
    Statement mail(db_, PUT_MAIL);
    position = 0;
    for (const auto& m : p.mails) putMail(mail, p.userID, m, position++);
    saveCharge(p);
}

// Without a last charge the row is deleted, or the next load would bring the old answer back.
// Bytes in the answer that are not valid UTF-8 are replaced while dumping, because the default
// handler would throw and stop the save.
void PlayerDatabase::saveCharge(const Player& p) {
    if (p.lastCharge)
        Statement(db_, "INSERT OR REPLACE INTO charges(user_id, path, request, state, answer) VALUES(?,?,?,?,?)")
            .bind(1, p.userID)
            .bind(2, p.lastCharge->path)
            .bind(3, p.lastCharge->request)
            .bind(4, p.lastCharge->state)
            .bind(5, p.lastCharge->answer.dump(-1, ' ', false, Json::error_handler_t::replace))
            .run();
    else
        Statement(db_, "DELETE FROM charges WHERE user_id = ?").bind(1, p.userID).run();
}

namespace {

// The members kept in the players table, for telling whether its row changes.
auto scalarsOf(const Player& p) {
    // The tuple holds references, so comparing two players copies nothing, but it must not outlive
    // them. A member missing here would change without its row being written.
    return std::tie(p.uuid, p.certNum, p.system, p.vmoney, p.fvmoney, p.stamina, p.maxStamina, p.healTime, p.numStars,
                    p.mailUnread, p.profile, p.birthday, p.posts);
}

}  // namespace

// Counts the rows inserted, updated or deleted since the connection opened, so a caller takes the
// difference of two readings. Rows that a REPLACE pushes out are not counted separately.
long long PlayerDatabase::rowsWritten() const { return sqlite3_total_changes64(db_); }

// Expects before to be what the file holds, since every part that is equal in both values is
// skipped. The player's row must exist already: the UPDATE below changes nothing for an unknown
// user, so a new player goes through save first.
void PlayerDatabase::saveChanges(const Player& before, const Player& p) {
    if (before.userID != p.userID) throw std::invalid_argument("[PlayerDatabase] the changes of another player");
    if (scalarsOf(before) != scalarsOf(p)) {
        Statement row(db_,
                      "UPDATE players SET uuid = ?2, cert_num = ?3, system = ?4, vmoney = ?5, fvmoney = ?6, stamina = ?7, "
                      "max_stamina = ?8, heal_time = ?9, num_stars = ?10, mail_unread = ?11, profile = ?12, "
                      "birthday = ?13, posts = ?14 WHERE user_id = ?1");
        bindPlayer(row, p).run();
    }
    // Writes new and changed counts, then deletes the keys that are gone. From {A:1, B:2} to {A:3,
    // C:1}, A and C are written and B is deleted.
    if (before.items != p.items) {
        Statement put(db_, "INSERT OR REPLACE INTO items(user_id, item_key, count) VALUES(?,?,?)");
        for (const auto& [k, n] : p.items) {
            auto was = before.items.find(k);
            if (was == before.items.end() || was->second != n) put.bind(1, p.userID).bind(2, k).bind(3, n).run();
        }
        Statement drop(db_, "DELETE FROM items WHERE user_id = ? AND item_key = ?");
        for (const auto& [k, n] : before.items)
            if (!p.items.count(k)) drop.bind(1, p.userID).bind(2, k).run();
    }
    // Entries are compared index by index: with five stored, a change at index 2 and one entry
    // appended, the rows at positions 2 and 5 are written. Nothing is deleted here, so this relies
    // on the list growing or changing in place.
    if (before.progress != p.progress) {
        Statement entry(db_, "INSERT OR REPLACE INTO progress(user_id, node_id, position, entry) VALUES(?,?,?,?)");
        for (std::size_t i = 0; i < p.progress.size(); ++i)
            if (i >= before.progress.size() || before.progress[i] != p.progress[i])
                entry.bind(1, p.userID)
                    .bind(2, p.progress[i].value("node_id", ""))
                    .bind(3, static_cast<long long>(i))
                    .bind(4, p.progress[i].dump())
                    .run();
    }
    // The position is part of the key and one removal shifts all later friends, so the list is
    // written anew.
    if (before.friends != p.friends) {
        Statement(db_, "DELETE FROM friends WHERE user_id = ?").bind(1, p.userID).run();
        Statement friendRow(db_, "INSERT INTO friends(user_id, position, friend_id) VALUES(?,?,?)");
        int position = 0;
        for (const auto& f : p.friends) friendRow.bind(1, p.userID).bind(2, position++).bind(3, f).run();
    }
    if (before.plays != p.plays) {
        // A new play goes after every play of the player, loaded or not.
        Statement insert(db_,
                         "INSERT INTO plays(user_id, play_id, position, node_id, state, started, closed, clear_time, "
                         "num_miss, spent, log, continues) VALUES(?1, ?2, (SELECT COALESCE(MAX(position), -1) + 1 FROM "
                         "plays WHERE user_id = ?1), ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        // Leaves the position alone, so a play keeps its place in the history when it closes.
        Statement update(db_,
                         "UPDATE plays SET node_id = ?3, state = ?4, started = ?5, closed = ?6, clear_time = ?7, "
                         "num_miss = ?8, spent = ?9, log = ?10, continues = ?11 WHERE user_id = ?1 AND play_id = ?2");
        // Points into before, which stays unchanged during the call. Plays found in before but not
        // in p are left in the file.
        std::map<std::string, const Play*> was;
        for (const auto& x : before.plays) was[x.playId] = &x;
        for (const auto& x : p.plays) {
            auto it = was.find(x.playId);
            if (it != was.end() && *it->second == x) continue;
            // Both statements number their values alike, so the same binding serves either one.
            bindPlay(it == was.end() ? insert : update, p.userID, x).run();
        }
    }
    if (before.purchases != p.purchases) {
        Statement insert(db_,
                         "INSERT OR REPLACE INTO purchases(user_id, payment_key, position, product_key, rubies, at) "
                         "VALUES(?1, ?2, (SELECT COALESCE(MAX(position), -1) + 1 FROM purchases WHERE user_id = ?1), ?3, ?4, ?5)");
        // Whole values are compared, so a purchase already in before is not written again. A new
        // one goes after the highest stored position.
        for (const auto& x : p.purchases)
            if (std::find(before.purchases.begin(), before.purchases.end(), x) == before.purchases.end())
                insert.bind(1, p.userID).bind(2, x.paymentKey).bind(3, x.productKey).bind(4, x.rubies).bind(5, x.at).run();
    }
    if (before.mails != p.mails) {
        Statement put(db_, PUT_MAIL);
        // Remembers each mail's old index beside its content, because the index is the stored
        // position. If the first of three mails is removed, the other two move from 1 and 2 to 0
        // and 1 and are rewritten although their content is the same.
        std::map<std::string, std::pair<long long, const Mail*>> was;
        for (std::size_t i = 0; i < before.mails.size(); ++i) was[before.mails[i].mailId] = {static_cast<long long>(i), &before.mails[i]};
        for (std::size_t i = 0; i < p.mails.size(); ++i) {
            const Mail& m = p.mails[i];
            auto it = was.find(m.mailId);
            if (it != was.end() && it->second.first == static_cast<long long>(i) && *it->second.second == m) continue;
            putMail(put, p.userID, m, static_cast<long long>(i));
        }
        // Deletes by mail id, after the rewriting above, the mails that are no longer in the box.
        Statement drop(db_, "DELETE FROM mails WHERE user_id = ? AND mail_id = ?");
        for (const auto& m : before.mails)
            if (std::none_of(p.mails.begin(), p.mails.end(), [&](const Mail& x) { return x.mailId == m.mailId; }))
                drop.bind(1, p.userID).bind(2, m.mailId).run();
    }
    if (before.lastCharge != p.lastCharge) saveCharge(p);
    if (before.services != p.services) {
        Statement(db_, "DELETE FROM services WHERE user_id = ?").bind(1, p.userID).run();
        Statement service(db_, "INSERT INTO services(user_id, service, individual) VALUES(?,?,?)");
        for (const auto& [number, individual] : p.services) service.bind(1, p.userID).bind(2, number).bind(3, individual).run();
    }

}

void PlayerDatabase::addErrorReport(const std::optional<std::string>& userID, const std::string& errorCode,
                                    const std::string& description, const std::string& playData, double at,
                                    long long kept) {
    Statement(db_, "INSERT INTO error_reports(user_id, error_code, description, play_data, at) VALUES(?,?,?,?,?)")
        .bind(1, userID)
        .bind(2, errorCode)
        .bind(3, description)
        .bind(4, playData)
        .bind(5, at)
        .run();
    // Keeps the newest reports by id: with the highest id at 120 and kept at 100, ids up to 20 go
    // and 21 to 120 stay. AUTOINCREMENT does not reuse ids, so a higher id is a later report.
    Statement(db_, "DELETE FROM error_reports WHERE id <= (SELECT MAX(id) FROM error_reports) - ?").bind(1, kept).run();
}

// SQLite keeps this limit per connection and not in the file, so it has to be set after every
// open. It does not shrink a file that is already larger. Writes that would need more pages fail
// with SQLITE_FULL, which Error passes on as its flag.
void PlayerDatabase::setSizeLimit(long long bytes) {
    Statement size(db_, "PRAGMA page_size");
    size.step();
    // Rounds down to whole pages but allows at least one: 10000 bytes with pages of 4096 give 2.
    // Zero or negative bytes choose the large fixed count instead. The inner max prevents a
    // division by zero.
    const long long pages = bytes > 0 ? std::max<long long>(bytes / std::max<long long>(size.integer(0), 1), 1) : 0x7fffffff;
    exec(("PRAGMA max_page_count = " + std::to_string(pages)).c_str());
}

long long PlayerDatabase::errorReportCount() {
    Statement s(db_, "SELECT COUNT(*) FROM error_reports");
    s.step();
    return s.integer(0);
}

}  // namespace rabbitserver
