// The base library: UTF-8, http:// addresses, the proof-of-work bit count,
// atomic file writes, SplitMix64, the credential rules and JSON text
// written directly.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ApiRoutes.h"
#include "core/AtomicFile.h"
#include "core/Bits.h"
#include "core/Credentials.h"
#include "core/JsonWriter.h"
#include "core/SplitMix64.h"
#include "core/Url.h"
#include "core/Utf8.h"
#include "core/Value.h"
#include "core/WholeFile.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

namespace fs = std::filesystem;

// Readers cannot tell the written text from a Value's dump: every kind of
// character a text may hold is escaped, kept or replaced the same way.
TEST(JsonWriter, WritesTheBytesAValueDumpGives) {
  // The text with a nul byte is given its length of 10, because construction from a plain literal
  // would stop at the nul.
  const std::vector<std::string> texts{
      "", "Bench12", "quote \" and backslash \\", "slash / stays", "\b\f\n\r\t", std::string("nul \0 byte", 10),
      "\x01\x1f and \x7f", "accents é ü and ♔", "invalid \xff\xfe bytes", "cut \xc3", "surrogate \xed\xa0\x80",
      "hair:hair_1;eyes:eyes_2"};
  for (const std::string& t : texts) {
    std::string out;
    JsonWriter(out).text(t);
    // An indent of -1 keeps the dump on one line, false leaves accents as raw UTF-8, and the
    // replace handler puts U+FFFD in place of invalid bytes. With the default handler, dump would
    // throw on the last kinds of text in the list.
    EXPECT_EQ(out, Value(t).dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace)) << t;
  }
  std::string out;
  JsonWriter w(out);
  w.begin_object().key("list").begin_array();
  // INT64_MIN is the delicate one: its magnitude does not fit an int64_t, so a writer that negated
  // it before printing the digits would overflow.
  for (int64_t n : {int64_t{0}, int64_t{-7}, INT64_MAX, INT64_MIN}) w.number(n);
  w.begin_object().end_object().begin_array().end_array().end_array();
  // Plain short keys go in whole; a quote, an accent or a long key do not.
  w.key("yes").boolean(true).key("no").boolean(false).key("k\"ey").text("v");
  // The 70-character key stands for the long ones. After it, end_object closes the outer object,
  // which the byte comparison needs to be complete.
  w.key("clé").number(1).key(std::string(70, 'k')).number(2).end_object();
  // The same document built as a Value. The two are compared as text, so the keys are added in the
  // order in which the writer emitted them.
  Value v = Value::object();
  v["list"] = Value{0, -7, INT64_MAX, INT64_MIN, Value::object(), Value::array()};
  v["yes"] = true;
  v["no"] = false;
  v["k\"ey"] = "v";
  v["clé"] = 1;
  v[std::string(70, 'k')] = 2;
  EXPECT_EQ(out, v.dump());
}

TEST(Utf8, ValidityRefusesOverlongSurrogatesAndOutOfRange) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // The refused rows each break one rule. The bytes c0 af would decode to 2f, which has a one-byte
  // form; ed a0 80 would give U+D800; f4 90 80 80 would give 110000 in hex, the first number past
  // the range. In the row with "(", the byte c3 promises a continuation that does not follow.
  const Case cases[] = {
      {"", true},
      {"plain ascii, longer than one word", true},
      {"caf\xc3\xa9", true},
      {"\xe2\x82\xac and more ascii after the euro", true},
      {"\xf0\x9f\x90\x89", true},                // U+1F409
      {"\xc0\xaf", false},                      // overlong '/'
      {"\xe0\x80\xaf", false},                  // overlong, three bytes
      {"\xed\xa0\x80", false},                  // a surrogate
      {"\xf4\x90\x80\x80", false},              // above U+10FFFF
      {"\xc3", false},                          // cut short
      {"ascii ascii ascii \xc3(", false},       // bad continuation after words
      {"\xff", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(utf8::valid(c.bytes), c.valid);
  }
}

TEST(Utf8, DecodingCountingAndOffsets) {
  // Five characters in six bytes, since the accented one takes two. Character 2, the "r",
  // therefore starts at byte 3, and an index past the end answers the size of the text, 6.
  const std::string text = "h\xc3\xa9ros";
  EXPECT_EQ(utf8::length(text), 5u);
  EXPECT_EQ(utf8::offset_of(text, 2), 3u);
  EXPECT_EQ(utf8::offset_of(text, 99), text.size());
  EXPECT_EQ(utf8::encode(utf8::decode(text)), text);
  // An invalid byte becomes the replacement character instead of ending the decoding, so decoding
  // and encoding again gives the same bytes back just for valid text.
  EXPECT_EQ(utf8::decode("a\xff"), std::u32string(U"a\uFFFD"));
}

TEST(Url, HttpAddressesAreTakenApart) {
  struct Case {
    const char* url;
    UrlError error;
    const char* host;
    const char* port;
    const char* target;
  };
  // A missing port reads as 80 and a missing path as "/", but a colon with no digits after it is
  // refused. Ports run from 1 to 65535, so 0 and 65536 are the nearest refused values on either
  // side.
  const Case cases[] = {
      {"http://127.0.0.1:8000/api", UrlError::NONE, "127.0.0.1", "8000", "/api"},
      {"http://localhost", UrlError::NONE, "localhost", "80", "/"},
      {"http://example.org/a/b?c=d", UrlError::NONE, "example.org", "80", "/a/b?c=d"},
      {"https://127.0.0.1:8000/api", UrlError::UNSUPPORTED_SCHEME, "", "", ""},
      {"127.0.0.1:8000", UrlError::NOT_A_URL, "", "", ""},
      {"http://:8000/api", UrlError::BAD_AUTHORITY, "", "", ""},
      {"http://host:/api", UrlError::BAD_AUTHORITY, "", "", ""},
      {"http://host:0/api", UrlError::BAD_AUTHORITY, "", "", ""},
      {"http://host:65536/api", UrlError::BAD_AUTHORITY, "", "", ""},
      {"http://host:80a/api", UrlError::BAD_AUTHORITY, "", "", ""},
      {"http://host:123456/api", UrlError::BAD_AUTHORITY, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    UrlError error = UrlError::NONE;
    const auto url = parse_http_url(c.url, &error);
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(url.has_value(), c.error == UrlError::NONE);
    // A refused address has no parts to compare; the empty columns of those rows are fillers.
    if (!url) continue;
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->target, c.target);
  }
}

TEST(Bits, LeadingZeroBits) {
  // The explicit lengths keep the leading nul bytes, which would otherwise end the text. The count
  // runs across bytes until the first set bit: 00 0f ff gives 8 + 4 = 12, and four zero bytes give
  // 32 because the text ends there.
  EXPECT_EQ(leading_zero_bits(std::string("\x00\xff", 2)), 8);
  EXPECT_EQ(leading_zero_bits(std::string("\xff", 1)), 0);
  EXPECT_EQ(leading_zero_bits(std::string("\x00\x0f\xff", 3)), 12);
  EXPECT_EQ(leading_zero_bits(std::string(4, '\0')), 32);
  EXPECT_EQ(leading_zero_bits(""), 0);
}

TEST(AtomicFile, ReplacesWholeWithItsModeAndKeepsTheOldFileOnFailure) {
  testing_support::ScratchDir dir;
  const fs::path path = fs::path(dir.str()) / "deep" / "settings.json";
  // The folder "deep" has not been created here, so this first write also shows that missing
  // parent folders are made.
  ASSERT_TRUE(write_file_atomically(path.string(), "first", 0600));
  ASSERT_TRUE(write_file_atomically(path.string(), "second, longer", 0600));
  EXPECT_EQ(testing_support::read_text_file(path.string()), "second, longer");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // st_mode also carries the file type, so the mask keeps just the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary neighbour may remain beside the target after a successful write.
  EXPECT_FALSE(fs::exists(path.string() + ".tmp"));

  // A target whose folder is a file cannot be written, and says so.
  const fs::path blocked = path / "under_a_file.json";
  // Here settings.json is a regular file used as if it were a folder. The write must return false,
  // and the content read next must still be that of the second write.
  EXPECT_FALSE(write_file_atomically(blocked.string(), "x", 0600));
  EXPECT_EQ(testing_support::read_text_file(path.string()), "second, longer");
}

TEST(WholeFile, ReadsBytesAndTellsWhyAJsonFileIsMissingOrBad) {
  testing_support::ScratchDir dir;
  // Ten bytes up to the newline, one nul and eight more make 19. The carriage return and the nul
  // would reveal a read in text mode or one that stops at a nul.
  const std::string bytes("line one\r\n\0line two", 19);
  testing_support::write_text_file(dir.file("bytes.bin"), bytes);
  testing_support::write_text_file(dir.file("empty.txt"), "");
  testing_support::write_text_file(dir.file("list.json"), "[1, 2.5]");
  testing_support::write_text_file(dir.file("broken.json"), "{\"a\": ");
  fs::create_directories(dir.file("folder.json"));

  EXPECT_EQ(read_whole_file(dir.file("bytes.bin")), bytes);  // binary, unchanged
  // An empty file is a successful read of no bytes and must stay distinct from the nullopt of an
  // absent one.
  EXPECT_EQ(read_whole_file(dir.file("empty.txt")), "");
  EXPECT_EQ(read_whole_file(dir.file("absent.txt")), std::nullopt);
  EXPECT_EQ(read_whole_file(dir.file("folder.json")), std::nullopt);

  struct Case {
    std::string name;
    JsonFile::Fault fault;
    std::string error;
  };
  // An empty file exists but holds no JSON document, so its fault is NOT_JSON. A folder cannot be
  // read as a file and counts as MISSING, like an absent path.
  const Case cases[] = {
      {"list.json", JsonFile::Fault::NONE, ""},
      {"broken.json", JsonFile::Fault::NOT_JSON, "invalid JSON: "},
      {"empty.txt", JsonFile::Fault::NOT_JSON, "invalid JSON: "},
      {"absent.json", JsonFile::Fault::MISSING, "missing file: "},
      {"folder.json", JsonFile::Fault::MISSING, "missing file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JsonFile file = read_json_file(dir.file(c.name));
    EXPECT_EQ(file.path, dir.file(c.name));
    EXPECT_EQ(file.fault, c.fault);
    EXPECT_EQ(file.ok(), c.fault == JsonFile::Fault::NONE);
    EXPECT_EQ(file.error(), c.error.empty() ? "" : c.error + dir.file(c.name));
    // The value is discarded exactly when there is a fault, so a caller that skips ok() does not
    // get something that looks like valid data.
    EXPECT_EQ(file.value.is_discarded(), !file.ok());
  }
  EXPECT_TRUE(same_value(read_json_file(dir.file("list.json")).value, Value{1, 2.5}));
}

TEST(SplitMix64, KnownOutputsAndRanges) {
  // Reference values of SplitMix64 from seed 0.
  SplitMix64 r(0);
  // Three outputs in a row check the step of the state as well as the mixing of a single one.
  EXPECT_EQ(r.next(), 0xe220a8397b1dcdafull);
  EXPECT_EQ(r.next(), 0x6e789e6aa1b965f4ull);
  EXPECT_EQ(r.next(), 0x06c45d188009454full);
  SplitMix64 u(123);
  for (int i = 0; i < 1000; ++i) {
    // The upper end is excluded: a unit of exactly 1.0 would break callers that scale it to an
    // index. Likewise below(7) may give 0 to 6.
    const double x = u.unit();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    const int64_t b = u.below(7);
    ASSERT_GE(b, 0);
    ASSERT_LT(b, 7);
  }
  // A bound of zero or less leaves no number to draw, and the answer is 0.
  EXPECT_EQ(u.below(0), 0);
  EXPECT_EQ(u.below(-3), 0);
}

TEST(Credentials, RulesSharedByTheServiceAndTheClient) {
  struct Case {
    std::string text;
    bool email, password, pseudo;
  };
  // Each text goes through the three rules, since they are independent: an address may serve as a
  // password but not as a pseudo, while "Sire-4821" is the reverse of an address and passes the
  // other two.
  const Case cases[] = {
      {"joueur@example.org", true, true, false},
      {"  a@b.cd  ", true, true, false},
      {"a@bcd", false, false, false},
      {"Sire-4821", false, true, true},
      {"\xe3\x80\x80h\xc3\xa9ros_12\xe3\x80\x80", false, true, true},  // ideographic spaces trimmed
      {std::string(257, 'a'), false, false, false},                       // a password of 257 bytes
      {"pass\xffword", false, false, false},                              // not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(valid_email(c.text), c.email);
    EXPECT_EQ(valid_password(c.text), c.password);
    EXPECT_EQ(valid_pseudo(c.text), c.pseudo);
  }
  // Trimming and lowering the case make differently typed forms of one address compare equal.
  EXPECT_EQ(normal_email("  Joueur@Example.ORG "), "joueur@example.org");
}

TEST(ApiRoutes, NamesAreUniqueAndCallPathsFillTheSegmentsThenTheQuery) {
  std::set<std::string_view> names;
  // insert reports false in its second member when the name is already in the set, so the message
  // names the repeated route.
  for (const api::Route& r : api::routes()) EXPECT_TRUE(names.insert(r.name).second) << r.name << " twice";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* path;
  };
  // Arguments are put in as they are: "Joueur%20A" is already percent-encoded and must not be
  // encoded again. The ladder has no segment to fill, so its argument becomes the query value.
  // With no argument, the segment of unblock stays empty and the path ends in a slash.
  for (const Case& c : std::vector<Case>{{"me", {}, "/me"},
                                         {"ladder", {"2v2"}, "/ladder?mode=2v2"},
                                         {"player_profile", {"Joueur%20A"}, "/players/Joueur%20A"},
                                         {"squad_rename", {"7"}, "/squads/7/name"},
                                         {"match_result", {"42"}, "/matches/42/result"},
                                         {"unblock", {}, "/friends/block/"}})
    EXPECT_EQ(api::path_of(c.name, c.args), c.path) << c.name;
  // An unknown name throws instead of answering some default route, so a misspelt call fails at
  // once.
  EXPECT_THROW(api::route_named("no_such_call"), std::out_of_range);
}

}  // namespace
}  // namespace vh
