// The shop, the ready-made kings, the king and the banner against the real
// service run as a child process: purchases in each currency and their refusals,
// packs bought up to their limit and after their rotation, two purchases at
// once from two service processes on one database, configs checked against
// the catalogues, and the free pieces every account owns.

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backend/ShopCatalog.h"
#include "core/KingModel.h"
#include "core/StandardModel.h"
#include "core/Value.h"
#include "tests/BackendTestSupport.h"
#include "tests/ChildProcess.h"
#include "tests/HttpTestClient.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace testing_support;

// --- helpers -------------------------------------------------------------------------------

Value data_file(const std::string& name) { return parse_json(read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/" + name)); }

/// Sets an account's wallets straight in the service's database; the
/// service reads the account again at every request.
void set_wallet(const std::string& db_path, int64_t account_id, int64_t gold, int64_t gems, int64_t trophy) {
  // The ASSERT checks return from this helper only, so a failed open or prepare is reported while
  // the calling test runs on.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  // The running service has the same file open, so a write may meet its lock; SQLite then retries
  // for up to 5 seconds before it reports busy.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE accounts SET gold = ?, gems = ?, trophy = ? WHERE id = ?", -1, &st, nullptr),
            SQLITE_OK);
  // Parameters are numbered from 1 in the order of the question marks, so these four calls must
  // follow the column order of the SQL text, with the id last.
  sqlite3_bind_int64(st, 1, gold);
  sqlite3_bind_int64(st, 2, gems);
  sqlite3_bind_int64(st, 3, trophy);
  sqlite3_bind_int64(st, 4, account_id);
  // An UPDATE returns no rows, so one step runs it to the end. SQLITE_DONE also comes back when no
  // row has this id, so the check proves that the statement ran, not that an account was changed.
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  // The statement must go before the connection: sqlite3_close refuses to close while a prepared
  // statement is still alive.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Asks the service again through /me, so a test compares what is stored after a purchase and not
// what the purchase reply said.
Value balances(Backend& b, const std::string& token) {
  return object_at(object_at(b.call("GET", "/me", Value(), token).json, "user"), "balances");
}

// Builds the expected counterpart of a balances object, with the same three keys, so that one
// same_value call checks all the currencies together.
Value wallet(int64_t gold, int64_t gems, int64_t trophy) {
  return Value{{"gold", gold}, {"gems", gems}, {"trophy", trophy}};
}

/// A shop offer of the running rotation, by pack id.
Value offer_of(const Value& shop, const std::string& pack) {
  // Matches on "pack", which stays the same from one rotation to the next; the offer's "id" also
  // carries the rotation number and is what a purchase must send.
  for (const Value& p : member(shop, "packs"))
    if (read_text(p, "pack") == pack) return p;
  // A pack that is not on sale gives an empty object, which callers detect with empty().
  return Value::object();
}

// Looks a piece up in an ownership object, which maps each slot to an array of piece ids.
bool lists(const Value& owned, const std::string& slot, const std::string& piece) {
  for (const Value& id : member(owned, slot))
    if (id == piece) return true;
  return false;
}

// GoogleTest builds a new fixture object for each test, so each one runs its own service on its
// own database. Accounts made within one test share that database, which is why the table-driven
// tests take a new player for each row.
class BackendShop : public ::testing::Test {
 protected:
  // The service is started by the member's constructor, before SetUp. Port 0 means it did not come
  // up; the fatal failure here skips the test body and prints the child's description.
  void SetUp() override { ASSERT_NE(backend.port(), 0) << backend.child().describe(); }
  /// A new guest with these wallets: its token and id.
  std::pair<std::string, int64_t> player(int64_t gold, int64_t gems = 0, int64_t trophy = 0) {
    // The account is created by the service itself and only its three wallet columns are
    // overwritten afterwards, so the token from the guest call goes on working.
    auto [token, user] = backend.guest();
    const int64_t id = read_whole(user, "id", 0);
    set_wallet(db(), id, gold, gems, trophy);
    return {token, id};
  }
  std::string db() const { return backend.dir().file("db.sqlite3"); }
  Backend backend;
};

// --- the rotation ---------------------------------------------------------------------------

TEST(ShopRotation, EachRotationOffersTheSamePacksEveryTimeAndTellsTheNewOnes) {
  const KingModel kings(std::string(VH_SOURCE_DATA_DIR) + "/king_pieces.json");
  const StandardModel standards(std::string(VH_SOURCE_DATA_DIR) + "/standard.json");
  std::vector<std::string> errors;
  const backend::ShopCatalog shop = backend::ShopCatalog::read(
      data_file("shop.json"), data_file("skins.json"), kings.catalog(), standards.catalog(), errors);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
  const Value packs = member(data_file("shop.json"), "packs");
  std::set<std::string> always, seen;
  for (const Value& p : packs)
    if (read_bool(p, "always", false)) always.insert(read_text(p, "id"));
  // Reduces a rotation to its set of pack ids, so that two rotations can be compared whatever the
  // order of their offers.
  auto ids = [&](int64_t rotation) {
    std::set<std::string> out;
    for (const backend::Offer& o : shop.offers(rotation)) out.insert(o.pack->id);
    return out;
  };
  // Forty consecutive rotations serve two ends: the rules are checked on each, and the packs met
  // are gathered in seen for the check after the loop.
  for (int64_t r = 1000; r < 1040; ++r) {
    const auto offers = shop.offers(r);
    EXPECT_EQ(ids(r), ids(r)) << "drawn from the rotation's number alone";
    // Packs marked "always" come on top of the drawn ones and do not use up places in
    // offers_per_rotation.
    EXPECT_EQ(static_cast<int64_t>(offers.size()),
              static_cast<int64_t>(always.size()) + read_whole(data_file("shop.json"), "offers_per_rotation", 0));
    for (const backend::Offer& o : offers) {
      seen.insert(o.pack->id);
      // An offer id is the pack id, a dot and the rotation number: coffre_bois in rotation 1000 is
      // coffre_bois.1000. The purchase tests below take this form apart.
      EXPECT_EQ(o.id, o.pack->id + "." + std::to_string(r));
      // An offer is fresh when its pack was absent from the rotation just before. For r = 1000 the
      // comparison is with 999, so the first pass of the loop also draws a rotation outside its
      // range.
      EXPECT_EQ(o.fresh, !ids(r - 1).count(o.pack->id)) << o.id;
      if (always.count(o.pack->id)) {
        EXPECT_FALSE(o.fresh);
      }
      // An offer is on sale in its own rotation only.
      bool known = false;
      // The return value tells whether the offer is on sale, and known tells whether its pack
      // exists. One rotation later the first turns false while the second stays true, which is how
      // an expired offer differs from an invented one.
      EXPECT_TRUE(shop.offer(o.id, r, known));
      EXPECT_FALSE(shop.offer(o.id, r + 1, known));
      EXPECT_TRUE(known);
    }
  }
  // The draw depends on the rotation number alone, so this gives the same result on every run. It
  // can change when the packs or the number of offers in the data change, since forty rotations
  // must then still cover every pack.
  EXPECT_EQ(seen.size(), packs.size()) << "every pack comes on sale";
  // Starts as true so that the check below passes only if the call itself writes false.
  bool known = true;
  EXPECT_FALSE(shop.offer("coffre_nul.1000", 1000, known));
  EXPECT_FALSE(known);
  // The countdown reaches the rotation's end.
  const double start = 1000.0 * static_cast<double>(shop.rotation_s());
  // Rotation n covers the seconds from n * rotation_s up to the start of n + 1. Five seconds into
  // rotation 1000 the number is still 1000 and rotation_s - 5 seconds remain.
  EXPECT_EQ(shop.rotation_at(start + 5), 1000);
  EXPECT_EQ(shop.expires_in(start + 5), shop.rotation_s() - 5);
}

// Reading goes on after a problem and gathers all the messages, so one pass over a faulty file
// reports each bad entry.
TEST(ShopRotation, AShopFileWithProblemsIsReportedEntryByEntry) {
  const KingModel kings(std::string(VH_SOURCE_DATA_DIR) + "/king_pieces.json");
  const StandardModel standards(std::string(VH_SOURCE_DATA_DIR) + "/standard.json");
  // Each entry breaks a different rule. Pack odd breaks several at once: its gold price is valid,
  // so only doubloons is reported among the prices, and its single content is rejected, which
  // leaves the pack with nothing to give and adds a third message.
  const Value shop = parse_json(R"({"rotation_s": 10, "packs": [
      {"id": "Bad Id", "prices": {"gold": 1}, "contents": [{"type": "gold", "min": 1, "max": 2}]},
      {"id": "free", "prices": {"gold": 0}, "contents": [{"type": "gold", "min": 1, "max": 2}]},
      {"id": "odd", "prices": {"doubloons": 5, "gold": 5}, "contents": [{"type": "piece", "family": "king", "rarity": "mythic"}]}],
    "outfits": [{"id": "king_nobody", "prices": {"gold": 5}}]})");
  std::vector<std::string> errors;
  // The catalogue returned is dropped on purpose; only the messages matter here.
  backend::ShopCatalog::read(shop, data_file("skins.json"), kings.catalog(), standards.catalog(), errors);
  const std::vector<std::string> expected{
      "shop.json: rotation_s must be a whole number of seconds, 60 or more",
      "shop.json: pack Bad Id: the id must be lower-case letters, digits or _",
      "shop.json: pack free: a pack needs a price above 0",
      "shop.json: pack odd: unknown currency doubloons",
      "shop.json: pack odd: the king catalogue has no priced piece of rarity mythic",
      "shop.json: pack odd: a pack must give something",
      "shop.json: outfit king_nobody: no king preset of that id",
  };
  // The vectors are compared whole, so wording, order and number of messages all count: the
  // top-level setting first, then the packs in file order, then the outfits.
  EXPECT_EQ(errors, expected);
}

// --- the catalogue ------------------------------------------------------------------------------

TEST_F(BackendShop, TheCatalogueListsThePacksOfTheRotationTheOutfitsAndTheGemBundles) {
  const Value shop_data = data_file("shop.json");
  // Three different amounts, so that a mix-up between two currencies would show in the balances.
  auto [token, id] = player(300, 4, 7);
  const HttpReply r = backend.call("GET", "/shop", Value(), token);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_TRUE(same_value(member(r.json, "balances"), wallet(300, 4, 7)));
  const int64_t expires = read_whole(r.json, "expires_in", 0);
  EXPECT_GT(expires, 0);
  EXPECT_LE(expires, read_whole(shop_data, "rotation_s", 0));

  // Every pack marked "always" and as many others as a rotation offers.
  int64_t always = 0;
  // The bool adds 0 or 1, which makes this a count of the packs marked "always".
  for (const Value& p : member(shop_data, "packs")) always += read_bool(p, "always", false);
  ASSERT_TRUE(member(r.json, "packs").is_array());
  EXPECT_EQ(static_cast<int64_t>(member(r.json, "packs").size()), always + read_whole(shop_data, "offers_per_rotation", 0));
  for (const Value& p : member(shop_data, "packs"))
    if (read_bool(p, "always", false)) {
      EXPECT_FALSE(offer_of(r.json, read_text(p, "id")).empty()) << p.dump();
    }
  for (const Value& p : member(r.json, "packs")) {
    // rfind with position 0 can match only at the start of the text, so this is a prefix test: the
    // offer id must begin with its own pack id and a dot.
    EXPECT_EQ(read_text(p, "id").rfind(read_text(p, "pack") + ".", 0), 0u) << p.dump();
    for (const char* key : {"name", "art", "lines", "prices", "limit", "new"}) EXPECT_TRUE(p.contains(key)) << key;
    // The account has just been made, so none of its purchase counters can have moved.
    EXPECT_TRUE(same_value(member(p, "bought"), int64_t{0}));
  }

  // The default ready-made king is free, owned and worn; the others not owned.
  const Value& outfits = member(r.json, "outfits");
  ASSERT_EQ(outfits.size(), member(shop_data, "outfits").size());
  for (const Value& o : outfits) {
    const bool base = read_text(o, "id") == "king_base";
    // The default passed is the opposite of the expected value, so a reply that leaves the field
    // out fails for the base king as well as for the others.
    EXPECT_EQ(read_bool(o, "owned", !base), base) << o.dump();
    EXPECT_EQ(read_bool(o, "equipped", !base), base) << o.dump();
    EXPECT_FALSE(read_text(o, "name").empty());
  }
  EXPECT_EQ(read_text(r.json, "equipped_skin"), "king_base");
  EXPECT_EQ(member(r.json, "gem_bundles").size(), member(shop_data, "gem_bundles").size());
  // Without a token the catalogue is refused, since its balances, counters and owned marks belong
  // to one account.
  EXPECT_EQ(backend.call("GET", "/shop").status, 401);
}

// --- ready-made kings --------------------------------------------------------------------------

TEST_F(BackendShop, AnOutfitIsBoughtWithEachCurrencyItIsSoldInAndRefusedWhenTheWalletIsShort) {
  // Prices from the data: king_noble in gold and trophies, king_sun in all three.
  struct Case {
    const char* name;
    const char* skin;
    const char* currency;
    int64_t gold, gems, trophy;  // the wallets before
    int status;
    const char* error;
    int64_t gold_after, gems_after, trophy_after;
  };
  // The rows fix the prices: king_noble costs 1000 - 100 = 900 gold or 45 - 5 = 40 trophies,
  // king_sun 70 - 10 = 60 gems. The short rows hold one unit less (899, 59, 39) and plenty of the
  // other currencies, so a service that fell back on another wallet would be caught. A price
  // changed in the data must be changed here too.
  const Case cases[] = {
      {"gold", "king_noble", "gold", 1000, 0, 0, 200, "", 100, 0, 0},
      {"trophy", "king_noble", "trophy", 0, 0, 45, 200, "", 0, 0, 5},
      {"gems", "king_sun", "gems", 0, 70, 0, 200, "", 0, 10, 0},
      {"gold_short", "king_noble", "gold", 899, 50, 50, 402, "pas assez d'or", 899, 50, 50},
      {"gems_short", "king_sun", "gems", 5000, 59, 500, 402, "pas assez de diamants", 5000, 59, 500},
      {"trophy_short", "king_noble", "trophy", 5000, 500, 39, 402, "pas assez de trophées", 5000, 500, 39},
      {"not_sold_in_gems", "king_noble", "gems", 0, 999, 0, 400, "ne s'achète pas avec cette devise : gems", 0, 999, 0},
      {"unknown_currency", "king_noble", "bitcoin", 5000, 0, 0, 400, "devise inconnue : bitcoin", 5000, 0, 0},
      {"unknown_outfit", "king_nobody", "gold", 5000, 0, 0, 400, "tenue inconnue : king_nobody", 5000, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new account for each row keeps an outfit bought in one row from being owned already in the
    // next.
    auto [token, id] = player(k.gold, k.gems, k.trophy);
    const HttpReply r =
        backend.call("POST", "/shop/buy", Value{{"skin_id", k.skin}, {"currency", k.currency}}, token);
    EXPECT_EQ(r.status, k.status) << r.body;
    EXPECT_EQ(r.error(), k.error);
    EXPECT_TRUE(same_value(balances(backend, token), wallet(k.gold_after, k.gems_after, k.trophy_after)));
    bool owned = false;
    // Ownership is read from a later catalogue request, so refused rows are checked as well: they
    // must leave the outfit not owned.
    const Value shop = backend.call("GET", "/shop", Value(), token).json;
    for (const Value& o : member(shop, "outfits"))
      if (read_text(o, "id") == k.skin) owned = read_bool(o, "owned", false);
    EXPECT_EQ(owned, k.status == 200);
    // What follows reads the reply of a successful purchase, so refused rows stop here.
    if (k.status != 200) continue;
    EXPECT_FALSE(read_bool(r.json, "already_owned", true));
    // The outfit's pieces are the account's now, to put it together again.
    const Value preset = object_at(object_at(data_file("king_pieces.json"), "presets"), k.skin);
    // Buying an outfit must also add its separate pieces to the account's collection, which is
    // read back through /me.
    const Value pieces = object_at(object_at(backend.call("GET", "/me", Value(), token).json, "user"), "king_pieces");
    for (const char* slot : {"hair", "crown", "body"})
      EXPECT_TRUE(lists(pieces, slot, read_text(preset, slot))) << slot;
  }
}

TEST_F(BackendShop, AnOutfitOwnedAlreadyCostsNothingAndOnlyAnOwnedOneIsWorn) {
  // 2000 gold would pay for king_noble twice at 900. A second charge would therefore succeed and
  // show as 200 left instead of the expected 1100, and not hide behind a refusal.
  auto [token, id] = player(2000);
  const Value buy{{"skin_id", "king_noble"}, {"currency", "gold"}};
  // Asked before the purchase, so the same request that succeeds further down is first seen
  // refused for lack of ownership.
  EXPECT_EQ(backend.call("POST", "/skins/equip", Value{{"skin_id", "king_noble"}}, token).status, 403);
  ASSERT_EQ(backend.call("POST", "/shop/buy", buy, token).status, 200);
  const HttpReply again = backend.call("POST", "/shop/buy", buy, token);
  EXPECT_EQ(again.status, 200);
  EXPECT_TRUE(read_bool(again.json, "already_owned", false));
  EXPECT_TRUE(same_value(balances(backend, token), wallet(1100, 0, 0)));
  // The default king belongs to every account from the start, so buying it takes the "already
  // owned" path without any earlier purchase.
  const HttpReply free = backend.call("POST", "/shop/buy", Value{{"skin_id", "king_base"}, {"currency", "gold"}}, token);
  EXPECT_TRUE(read_bool(free.json, "already_owned", false));

  const HttpReply worn = backend.call("POST", "/skins/equip", Value{{"skin_id", "king_noble"}}, token);
  ASSERT_EQ(worn.status, 200) << worn.body;
  const Value user = object_at(backend.call("GET", "/me", Value(), token).json, "user");
  EXPECT_EQ(read_text(user, "equipped_skin"), "king_noble");
  const Value preset = object_at(object_at(data_file("king_pieces.json"), "presets"), "king_noble");
  // Wearing an outfit copies its preset into the account's king config. Only the keys the preset
  // names are compared, so other keys in the config do not matter.
  for (const auto& [key, value] : preset.items()) EXPECT_TRUE(same_value(member(member(user, "king"), key), value)) << key;
  const Value shop = backend.call("GET", "/shop", Value(), token).json;
  for (const Value& o : member(shop, "outfits"))
    EXPECT_EQ(read_bool(o, "equipped", false), read_text(o, "id") == "king_noble") << o.dump();
  // A refused change must leave the worn outfit as it was, which the next check reads back.
  EXPECT_EQ(backend.call("POST", "/skins/equip", Value{{"skin_id", "king_dread"}}, token).status, 403);
  EXPECT_EQ(read_text(object_at(backend.call("GET", "/me", Value(), token).json, "user"), "equipped_skin"), "king_noble");
}

// --- packs --------------------------------------------------------------------------------------

TEST_F(BackendShop, APackGivesItsContentsUpToItsLimitAndIsRefusedOnceGone) {
  auto [token, id] = player(1000, 0, 0);
  const Value shop = backend.call("GET", "/shop", Value(), token).json;
  const Value wood = offer_of(shop, "coffre_bois");
  ASSERT_FALSE(wood.empty()) << shop.dump();
  const int64_t limit = read_whole(wood, "limit", 0), price = read_whole(member(wood, "prices"), "gold", 0);
  ASSERT_GT(limit, 0);
  // A precondition on the data: the starting gold alone must pay for every purchase up to the
  // limit, without counting on gold won from the packs.
  ASSERT_GE(1000, price * limit);
  // The purchase names the offer id with its rotation, not the plain pack id, which ties it to the
  // rotation the catalogue was read in.
  const Value buy{{"pack_id", read_text(wood, "id")}, {"currency", "gold"}};

  int64_t gold = 1000;
  std::set<std::string> won;
  for (int64_t n = 1; n <= limit; ++n) {
    const HttpReply r = backend.call("POST", "/shop/buy-pack", buy, token);
    ASSERT_EQ(r.status, 200) << r.body;
    // The counter in the reply already includes this purchase: 1 after the first, limit after the
    // last.
    EXPECT_TRUE(same_value(member(r.json, "bought"), n));
    gold -= price;
    // Two common king pieces and some gold.
    int64_t pieces = 0;
    for (const Value& c : member(r.json, "contents")) {
      if (read_text(c, "type") == "piece") {
        ++pieces;
        EXPECT_EQ(read_text(c, "rarity"), "common");
        const std::string family = read_text(c, "family");
        // The family picks the reply field to look in: "king" leads to king_pieces, "standard" to
        // standard_pieces. A piece won must already be listed as owned there.
        EXPECT_TRUE(lists(member(r.json, family + "_pieces"), read_text(c, "slot"), read_text(c, "piece"))) << c.dump();
        // insert reports false for a key already in the set, so a piece won twice across these
        // purchases fails. Family and slot are part of the key, which keeps equal piece ids in
        // different slots apart.
        EXPECT_TRUE(won.insert(family + "/" + read_text(c, "slot") + "/" + read_text(c, "piece")).second)
            << "a piece owned already was given again: " << c.dump();
      } else {
        EXPECT_EQ(read_text(c, "type"), "gold") << c.dump();
        // Gold from the pack is added after the price was taken off, so the running total follows
        // 1000 - n * price + all the gold won so far.
        gold += read_whole(c, "amount", 0);
      }
    }
    EXPECT_EQ(pieces, 2) << r.body;
    EXPECT_TRUE(same_value(member(r.json, "balances"), wallet(gold, 0, 0)));
  }
  EXPECT_TRUE(same_value(member(offer_of(backend.call("GET", "/shop", Value(), token).json, "coffre_bois"), "bought"), limit));

  // Past its limit, and once its rotation is over, a pack is refused and
  // nothing is taken.
  const HttpReply past = backend.call("POST", "/shop/buy-pack", buy, token);
  EXPECT_EQ(past.status, 409);
  EXPECT_EQ(past.error(), "ce coffre a déjà été pris");
  const std::string id_text = read_text(wood, "id");
  // Takes the digits after the last dot of the offer id, so coffre_bois.1234 gives 1234. The
  // request below then asks for the same pack one rotation earlier: a known pack that is over,
  // hence 409 and not 400.
  const int64_t rotation = std::stoll(id_text.substr(id_text.rfind('.') + 1));
  const HttpReply gone = backend.call(
      "POST", "/shop/buy-pack", Value{{"pack_id", "coffre_bois." + std::to_string(rotation - 1)}, {"currency", "gold"}}, token);
  EXPECT_EQ(gone.status, 409);
  EXPECT_EQ(gone.error(), "ce coffre n'est plus en vente");
  // Neither refusal may touch the wallet, so it still equals the total after the last successful
  // purchase.
  EXPECT_TRUE(same_value(balances(backend, token), wallet(gold, 0, 0)));
}

TEST_F(BackendShop, PackRefusalsChangeNothing) {
  struct Case {
    const char* name;
    const char* pack;  // a pack id of the data, or an offer id as written
    const char* currency;
    int status;
    const char* error;
  };
  // A leading = sends the rest of the text as it stands; without it the row names a pack whose
  // current offer id is looked up first. The two = rows separate the refusals: coffre_or does not
  // exist and gives 400, while coffre_bois exists but names no rotation and gives 409.
  const Case cases[] = {
      {"gold_short", "coffre_bois", "gold", 402, "pas assez d'or"},
      {"not_sold_in_gems", "coffre_bois", "gems", 400, "ne s'achète pas avec cette devise : gems"},
      {"unknown_pack", "=coffre_or.1", "gold", 400, "coffre inconnu : coffre_or.1"},
      {"no_rotation", "=coffre_bois", "gold", 409, "ce coffre n'est plus en vente"},
      {"unknown_currency", "coffre_bois", "bitcoin", 400, "devise inconnue : bitcoin"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto [token, id] = player(100, 3, 3);
    std::string pack = k.pack;
    if (pack[0] == '=') pack = pack.substr(1);
    else pack = read_text(offer_of(backend.call("GET", "/shop", Value(), token).json, pack), "id");
    const HttpReply r = backend.call("POST", "/shop/buy-pack", Value{{"pack_id", pack}, {"currency", k.currency}}, token);
    EXPECT_EQ(r.status, k.status) << r.body;
    EXPECT_EQ(r.error(), k.error);
    EXPECT_TRUE(same_value(balances(backend, token), wallet(100, 3, 3)));
    const Value user = object_at(backend.call("GET", "/me", Value(), token).json, "user");
    // A guest made just now serves as the reference: the refused player must own exactly the
    // pieces an account starts with.
    auto [fresh, fresh_user] = backend.guest();
    EXPECT_TRUE(same_value(member(user, "king_pieces"), member(fresh_user, "king_pieces")));
  }
}

TEST(BackendShopRace, TwoPurchasesAtOnceFromTwoServicesOnOneDatabaseSpendTheGoldOnce) {
  // Two service processes on one database file: the purchases meet only in
  // the database's transactions.
  Backend first;
  ASSERT_NE(first.port(), 0) << first.child().describe();
  // Opens the database file of the first service. It is declared second and so destroyed first,
  // which stops this process before the first Backend goes away with its directory.
  Backend second({}, first.dir().file("db.sqlite3"));
  ASSERT_NE(second.port(), 0) << second.child().describe();
  // Two threads do not overlap in the same way each time, so the race is run several times, with a
  // new guest and a new purchase counter in each round.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    auto [token, user] = first.guest();
    const int64_t id = read_whole(user, "id", 0);
    const Value shop = first.call("GET", "/shop", Value(), token).json;
    const Value wood = offer_of(shop, "coffre_bois");
    const int64_t price = read_whole(member(wood, "prices"), "gold", 0);
    set_wallet(first.dir().file("db.sqlite3"), id, price, 0, 0);  // gold for one
    const Value buy{{"pack_id", read_text(wood, "id")}, {"currency", "gold"}};
    HttpReply a, b;
    // Each thread writes only its own reply and merely reads the shared token and request. Both
    // are joined before the replies are looked at.
    std::thread ta([&] { a = first.call("POST", "/shop/buy-pack", buy, token); });
    std::thread tb([&] { b = second.call("POST", "/shop/buy-pack", buy, token); });
    ta.join();
    tb.join();
    // One purchase must win and the other must find the gold gone. This relies on the pack giving
    // less gold than it costs: otherwise the winner's gold could pay for the second purchase too.
    ASSERT_TRUE((a.status == 200 && b.status == 402) || (a.status == 402 && b.status == 200))
        << a.status << " " << a.body << " / " << b.status << " " << b.body;
    const HttpReply& won = a.status == 200 ? a : b;
    int64_t given = 0;
    for (const Value& c : member(won.json, "contents"))
      if (read_text(c, "type") == "gold") given += read_whole(c, "amount", 0);
    // The wallet held exactly one price, so after one purchase only the gold found in the pack is
    // left.
    EXPECT_TRUE(same_value(balances(first, token), wallet(given, 0, 0)));
    // Read through the second service, whichever of the two sold the pack, so the counter must
    // come from the shared database.
    EXPECT_TRUE(same_value(member(offer_of(second.call("GET", "/shop", Value(), token).json, "coffre_bois"), "bought"),
                           int64_t{1}));
  }
}

// --- king and banner -------------------------------------------------------------------------

TEST_F(BackendShop, EveryAccountOwnsTheFreePiecesOfEverySlot) {
  auto [token, id] = player(0);
  const Value user = object_at(backend.call("GET", "/me", Value(), token).json, "user");
  // The king and the banner follow the same rules, so one loop checks both; each row gives the
  // catalogue file, the field of owned pieces and the field of the stored config.
  for (const auto& [file, field, config] : {std::tuple{"king_pieces.json", "king_pieces", "king"},
                                            std::tuple{"standard.json", "standard_pieces", "standard"}}) {
    SCOPED_TRACE(file);
    const Value cat = data_file(file);
    const Value& owned = member(user, field);
    ASSERT_TRUE(owned.is_object());
    for (const auto& [key, value] : object_at(cat, "default").items()) {
      if (!object_at(cat, "slots").contains(key)) continue;  // a colour
      ASSERT_TRUE(owned.contains(key)) << key;
      // The check works both ways: a piece is owned if and only if it costs nothing. A piece
      // without a price counts as free.
      for (const Value& p : member(object_at(object_at(cat, "slots"), key), "pieces"))
        EXPECT_EQ(lists(owned, key, read_text(p, "id")), read_whole(p, "price", 0) == 0) << key << " " << p.dump();
      // A default may leave a slot without a piece; only one that names a piece has to be found
      // among those owned.
      if (!value.get<std::string>().empty()) {
        EXPECT_TRUE(lists(owned, key, value.get<std::string>())) << key;
      }
    }
    // The stored config is the default one.
    EXPECT_TRUE(same_value(member(user, config), object_at(cat, "default")));
  }
}

// The statuses separate the reasons: 400 for a request that makes no sense to the catalogue, 403
// for a real piece the account does not own, 402 for too little gold.
TEST_F(BackendShop, ConfigsAreCheckedAgainstTheCataloguesAndWhatTheAccountOwns) {
  struct Case {
    const char* name;
    const char* route;
    std::string body;
    int status;
    std::string error;
  };
  // Input repeated in an error is cut to its first 32 characters.
  const std::string long_id(60000, 'h');
  // The string constructor can repeat only a single char, and an accented letter takes more than
  // one in UTF-8, so whole strings are joined here.
  auto repeat = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  // The 32 characters cover the slot name as well: "hair=" takes 5, which leaves 27 of the value
  // before the ellipsis, while a long key or slot on its own keeps all 32. The accented row also
  // keeps 27 letters, though each takes two bytes, so the cut counts characters and cannot split
  // one.
  const Case cases[] = {
      {"not_an_object", "/king", R"({"king": "face_1~"})", 400, "champ invalide : king"},
      {"long_piece_id", "/king", R"({"king": {"hair": ")" + long_id + R"("}})", 400,
       "pièce inconnue : hair=" + std::string(27, 'h') + "…"},
      {"long_key", "/king", R"({"king": {")" + long_id + R"(": "x"}})", 400,
       "pièce inconnue : " + std::string(32, 'h') + "…"},
      {"long_slot", "/king/buy", R"({"slot": ")" + long_id + R"(", "piece": "x"})", 400,
       "emplacement inconnu : " + std::string(32, 'h') + "…"},
      {"accented_id_cut_between_characters", "/king", R"({"king": {"hair": ")" + repeat("é", 40) + R"("}})", 400,
       "pièce inconnue : hair=" + repeat("é", 27) + "…"},
      {"missing", "/king", R"({})", 400, "champ manquant : king"},
      {"unknown_key", "/king", R"({"king": {"wings": "wings_1"}})", 400, "pièce inconnue : wings"},
      {"unknown_piece", "/king", R"({"king": {"hair": "hair_99"}})", 400, "pièce inconnue : hair=hair_99"},
      {"not_a_text", "/king", R"({"king": {"hair": 4}})", 400, "pièce inconnue : hair=4"},
      {"unknown_colour", "/king", R"({"king": {"skin": "vert"}})", 400, "pièce inconnue : skin=vert"},
      {"not_owned", "/king", R"({"king": {"hair": "hair_1"}})", 403, "pièce non possédée : hair_1"},
      {"banner_unknown_flag", "/standard", R"({"standard": {"flag": "flag_9"}})", 400, "pièce inconnue : flag=flag_9"},
      {"banner_not_owned", "/standard", R"({"standard": {"pole": "pole_2"}})", 403, "pièce non possédée : pole_2"},
      {"buy_unknown_slot", "/king/buy", R"({"slot": "wings", "piece": "x"})", 400, "emplacement inconnu : wings"},
      {"buy_colour", "/king/buy", R"({"slot": "skin", "piece": "brun"})", 400, "emplacement inconnu : skin"},
      {"buy_unknown_piece", "/standard/buy", R"({"slot": "flag", "piece": "flag_9"})", 400, "pièce inconnue : flag=flag_9"},
      {"buy_gold_short", "/king/buy", R"({"slot": "hair", "piece": "hair_5"})", 402, "pas assez d'or"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto [token, id] = player(100);
    const Value before = object_at(backend.call("GET", "/me", Value(), token).json, "user");
    const HttpReply r = backend.call("POST", k.route, parse_json(k.body), token);
    // Some rows send 60000 characters, so the body shown on a failure is kept short.
    EXPECT_EQ(r.status, k.status) << r.body.substr(0, 200);
    EXPECT_EQ(r.error(), k.error);
    // The whole user object is compared, so a refused request may change neither the config nor
    // the pieces nor the wallets.
    EXPECT_TRUE(same_value(object_at(backend.call("GET", "/me", Value(), token).json, "user"), before));
  }
}

TEST_F(BackendShop, APieceBoughtWithGoldCanBeWornAndTheSavedConfigIsStored) {
  // The price is taken from the first piece in the hair list, so hair_1 must stay first in the
  // data for the sums below to hold.
  const int64_t price = read_whole(member(object_at(object_at(data_file("king_pieces.json"), "slots"), "hair"), "pieces")[0],
                                   "price", 0);  // hair_1
  ASSERT_GT(price, 0);
  // Five gold more than the price: the remainder shows that exactly the price was taken, and it
  // stays 5 when the same piece is asked for again.
  auto [token, id] = player(price + 5);
  const Value buy{{"slot", "hair"}, {"piece", "hair_1"}};
  const HttpReply r = backend.call("POST", "/king/buy", buy, token);
  ASSERT_EQ(r.status, 200) << r.body;
  // The new gold is in the reply twice: alone and in the wallets.
  EXPECT_TRUE(same_value(member(r.json, "gold"), int64_t{5}));
  EXPECT_TRUE(same_value(member(member(r.json, "balances"), "gold"), int64_t{5}));
  EXPECT_TRUE(lists(member(r.json, "king_pieces"), "hair", "hair_1"));
  EXPECT_TRUE(lists(member(r.json, "king_pieces"), "hair", "hair_4"));  // the free one stays
  const HttpReply again = backend.call("POST", "/king/buy", buy, token);
  EXPECT_TRUE(read_bool(again.json, "already_owned", false));
  EXPECT_TRUE(same_value(member(again.json, "gold"), int64_t{5}));

  // Only two keys are sent. The crown, which the request does not name, must keep its default
  // value, so a save merges into the config and does not replace it.
  const HttpReply saved = backend.call("POST", "/king", Value{{"king", Value{{"hair", "hair_1"}, {"skin", "brun"}}}}, token);
  ASSERT_EQ(saved.status, 200) << saved.body;
  const Value& king = member(saved.json, "king");
  EXPECT_EQ(read_text(king, "hair"), "hair_1");
  EXPECT_EQ(read_text(king, "skin"), "brun");
  EXPECT_EQ(read_text(king, "crown"), read_text(object_at(data_file("king_pieces.json"), "default"), "crown"));
  const Value user = object_at(backend.call("GET", "/me", Value(), token).json, "user");
  // The reply must show the config as it was stored, so it is compared with a separate read of the
  // account.
  EXPECT_TRUE(same_value(member(user, "king"), king));
  EXPECT_EQ(read_text(user, "equipped_skin"), "");  // no ready-made king any more

  const HttpReply banner =
      backend.call("POST", "/standard", Value{{"standard", Value{{"cloth", "rouge"}, {"emblem", ""}}}}, token);
  ASSERT_EQ(banner.status, 200) << banner.body;
  EXPECT_EQ(read_text(member(banner.json, "standard"), "cloth"), "rouge");
  EXPECT_EQ(read_text(member(banner.json, "standard"), "emblem"), "");
  // The banner is checked in the same way: the complete config in the reply must equal the one
  // read back from /me.
  EXPECT_TRUE(same_value(member(object_at(backend.call("GET", "/me", Value(), token).json, "user"), "standard"),
                         member(banner.json, "standard")));
}

}  // namespace
}  // namespace vh
