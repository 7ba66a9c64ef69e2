/*
 * Writes a JSON text to a temporary file, loads it and compares the outcome with the defaults plus
 * the differences a table row describes. Each row states both the values and the warnings it
 * expects, so a bad entry has to fall back to its default and also be reported. One parameterised
 * test body runs over the whole table. Two plain tests after it fix the defaults themselves, which
 * the table takes as its baseline, and the case of a path that exists but cannot be read.
 */
#include "platform/config/platform_config.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace orv::config {
namespace {

// One row of the table. Rows are filled by position, so a new field in the middle would shift the
// values of the existing rows; add it at the end.
struct ConfigCase {
    // Also becomes part of the test name, where spaces and punctuation turn into underscores. Two
    // names that differ only in such characters would collide.
    const char *name;
    const char *json;                             // nullptr: no file at all
    std::function<void(PlatformConfig &)> expect; // changes from the defaults
    // Position counts: entry i is looked for in warning i, so the list also fixes the order in
    // which the loader reports problems.
    QStringList warningParts; // one expected warning per entry, containing the text
};
// The row's name in test names and failures, not a dump of its bytes.
void PrintTo(const ConfigCase &row, std::ostream *os) {
    *os << row.name;
}

// The fixture holds no state; it only ties the table's row type to the test body.
class LoadPlatformConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(LoadPlatformConfig, GivesValuesDefaultsAndWarnings) {
    const auto &row = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvanto/platform.json"));
    // A null pointer skips even the folder, so the loader meets a path whose parent is absent. An
    // empty string is not null: it creates a file of zero bytes, which has to give a "not valid
    // JSON" warning, while the missing file gives none.
    if (row.json) {
        QDir().mkpath(dir.filePath(QStringLiteral("orvanto")));
        // Declared inside this block so that its destructor flushes and closes the file before the
        // loader opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.json);
    }
    const LoadedConfig loaded = loadPlatformConfig(path);

    // Starting from the defaults means that fields a row does not mention are compared too, so a
    // key that disturbs an unrelated setting fails the row.
    PlatformConfig expected = defaultPlatformConfig();
    // Calling an empty std::function throws, so rows that expect plain defaults leave it empty and
    // are skipped here.
    if (row.expect)
        row.expect(expected);
    EXPECT_EQ(loaded.config, expected) << row.name;
    // Must stop the test on a mismatch, because the loop below uses the row's size to index the
    // loaded warnings. The joined texts show which warning was missing or extra.
    ASSERT_EQ(loaded.warnings.size(), row.warningParts.size())
        << row.name << ": " << loaded.warnings.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < row.warningParts.size(); ++i) {
        EXPECT_TRUE(loaded.warnings[i].contains(row.warningParts[i]))
            << row.name << ": " << loaded.warnings[i].toStdString();
        // Every warning has to name the file it is about and fit on one line, whatever text from
        // the file it quotes.
        EXPECT_TRUE(loaded.warnings[i].startsWith(path)) << row.name;
        EXPECT_FALSE(loaded.warnings[i].contains(QLatin1Char('\n'))) << row.name;
    }
}

// The values differ from the defaults checked further down, such as region europe-west8 against
// europe-west1 and true against false. A value equal to its default would pass even if its key
// were ignored.
const char *kFull = R"({
  "backend": "cloud",
  "dataDirectory": "/srv/orvanto",
  "cloud": {"apiKey": "key-1", "projectId": "demo-orv", "storageBucket": "demo-orv.appspot.com",
            "functionsRegion": "europe-west8"},
  "emulators": {"auth": "127.0.0.1:9099", "functions": "localhost:5001",
                "firestore": "[::1]:8080", "storage": "127.0.0.1:9199"},
  "updateFeed": "https://example.org/appcast.xml",
  "allowDirectEmailChange": true,
  "privacyPolicyUrl": "https://example.org/privacy-sibe"
})";

// Faults are judged entry by entry, not object by object: with "apiKey": 12 and "projectId": "p"
// in the same "cloud" object, the key is reported and dropped while the project stays. Only text
// that does not parse, or whose top level is not an object, leaves the defaults as a whole. A JSON
// null counts as absent and gives no warning.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadPlatformConfig,
    ::testing::Values(
        ConfigCase{"no file", nullptr, {}, {}}, ConfigCase{"empty object", "{}", {}, {}},
        ConfigCase{
            "every value",
            kFull,
            [](PlatformConfig &c) {
                c.backend = Backend::Cloud;
                c.dataDirectory = QStringLiteral("/srv/orvanto");
                c.cloud = {QStringLiteral("key-1"), QStringLiteral("demo-orv"),
                           QStringLiteral("demo-orv.appspot.com"), QStringLiteral("europe-west8")};
                // Addresses are kept as written, including the brackets that separate an IPv6 host
                // from its port.
                c.emulators = {QStringLiteral("127.0.0.1:9099"), QStringLiteral("localhost:5001"),
                               QStringLiteral("[::1]:8080"), QStringLiteral("127.0.0.1:9199")};
                c.updateFeed = QStringLiteral("https://example.org/appcast.xml");
                c.allowDirectEmailChange = true;
                c.privacyPolicyUrl = QStringLiteral("https://example.org/privacy-sibe");
            },
            {}},
        ConfigCase{"cloud values keep the default region",
                   R"({"backend": "cloud", "cloud": {"projectId": "p"}})",
                   [](PlatformConfig &c) {
                       // Only the project is set here, so the comparison also demands that
                       // functionsRegion still holds its default although the file has a "cloud"
                       // object.
                       c.backend = Backend::Cloud;
                       c.cloud.projectId = QStringLiteral("p");
                   },
                   {}},
        ConfigCase{"explicit embedded and nulls",
                   R"({"backend": "embedded", "cloud": null,
                   "dataDirectory": null, "allowDirectEmailChange": null})",
                   {},
                   {}},
        ConfigCase{"malformed json", R"({"backend": "cloud",)", {}, {"not valid JSON"}},
        ConfigCase{"empty file", "", {}, {"not valid JSON"}},
        ConfigCase{"array at top", R"(["cloud"])", {}, {"must hold a JSON object"}},
        ConfigCase{"unknown backend",
                   R"({"backend": "firebase", "updateFeed": "https://u"})",
                   [](PlatformConfig &c) { c.updateFeed = QStringLiteral("https://u"); },
                   {"\"backend\" must be \"embedded\" or \"cloud\", not \"firebase\""}},
        ConfigCase{"wrong kinds fall back one by one",
                   R"({"backend": 1, "dataDirectory": ["/x"], "allowDirectEmailChange": "yes",
                       "cloud": {"apiKey": 12, "projectId": "p"}, "emulators": "127.0.0.1:1"})",
                   [](PlatformConfig &c) { c.cloud.projectId = QStringLiteral("p"); },
                   {"\"backend\" must be a text", "\"dataDirectory\" must be a text",
                    "\"allowDirectEmailChange\" must be true or false",
                    "\"cloud.apiKey\" must be a text", "\"emulators\" must be an object"}},
        ConfigCase{"bad emulator addresses",
                   R"({"emulators": {"auth": "127.0.0.1", "functions": "host:0",
                       "firestore": "host:99999", "storage": "http://127.0.0.1:9199"}})",
                   {},
                   {"\"emulators.auth\" must be host:port", "\"emulators.functions\"",
                    "\"emulators.firestore\"", "\"emulators.storage\""}},
        ConfigCase{
            "emulator without host, others kept",
            R"({"emulators": {"auth": ":9099", "storage": "127.0.0.1:9199"}})",
            [](PlatformConfig &c) { c.emulators.storage = QStringLiteral("127.0.0.1:9199"); },
            {"\"emulators.auth\" must be host:port, not \":9099\""}},
        ConfigCase{"emulators elsewhere need a demo project",
                   R"({"cloud": {"projectId": "acme"},
                       "emulators": {"auth": "10.0.0.5:9099", "functions": "LOCALHOST:5001",
                                     "firestore": "[::1]:8080", "storage": "127.0.0.2:9199"}})",
                   [](PlatformConfig &c) {
                       c.cloud.projectId = QStringLiteral("acme");
                       c.emulators = {{},
                                      QStringLiteral("LOCALHOST:5001"),
                                      QStringLiteral("[::1]:8080"),
                                      QStringLiteral("127.0.0.2:9199")};
                   },
                   {"\"emulators.auth\" must be on this machine"}},
        ConfigCase{"a demo project may use emulators elsewhere",
                   R"({"cloud": {"projectId": "demo-acme"},
                       "emulators": {"auth": "10.0.2.2:9099"}})",
                   [](PlatformConfig &c) {
                       // With "demo-acme" as the project, an address on another host is kept
                       // without a warning, where the row above loses its own for project "acme".
                       c.cloud.projectId = QStringLiteral("demo-acme");
                       c.emulators.auth = QStringLiteral("10.0.2.2:9099");
                   },
                   {}},
        ConfigCase{"relative data directory and plain http feed",
                   R"({"dataDirectory": "dati/orvanto", "updateFeed": "http://example.org/f"})",
                   {},
                   {"\"dataDirectory\" must be an absolute path, not \"dati/orvanto\"",
                    "\"updateFeed\" must be an https address"}},
        ConfigCase{"download time",
                   R"({"downloadTimeoutSeconds": 90})",
                   [](PlatformConfig &c) { c.downloadTimeoutSeconds = 90; },
                   {}},
        ConfigCase{"download time that is no time",
                   R"({"downloadTimeoutSeconds": 0})",
                   {},
                   {"\"downloadTimeoutSeconds\" must be a whole number from 1 to 3600"}},
        ConfigCase{"unknown keys are named",
                   R"({"backnd": "cloud", "cloud": {"apikey": "k"}})",
                   {},
                   {"unknown key \"backnd\"", "unknown key \"cloud.apikey\""}}),
    [](const auto &info) {
        std::string name = info.param.name;
        // GoogleTest accepts only ASCII letters, digits and underscores here, so "no file" becomes
        // "no_file". The cast matters because isalnum is undefined for negative char values.
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(PlatformConfigDefaults, PathsAndDefaults) {
    EXPECT_EQ(defaultPlatformConfigPath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/orvanto/platform.json"));
    const PlatformConfig c = defaultPlatformConfig();
    EXPECT_EQ(c.backend, Backend::Embedded);
    EXPECT_EQ(c.dataDirectory, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The comparison above would also hold if both sides were empty, so this rules that out.
    EXPECT_FALSE(c.dataDirectory.isEmpty());
    EXPECT_EQ(c.cloud.functionsRegion, QStringLiteral("europe-west1"));
    EXPECT_FALSE(c.allowDirectEmailChange);
    EXPECT_TRUE(c.emulators.auth.isEmpty());
    EXPECT_EQ(backendName(Backend::Cloud), QStringLiteral("cloud"));
}

TEST(PlatformConfigDefaults, UnreadableFileWarnsOnce) {
    QTemporaryDir dir;
    // A folder where the file should be: it exists but cannot be read as a file.
    const QString path = dir.filePath(QStringLiteral("platform.json"));
    QDir().mkpath(path);
    const LoadedConfig loaded = loadPlatformConfig(path);
    EXPECT_EQ(loaded.config, defaultPlatformConfig());
    // Checked with ASSERT because the next line reads the first entry.
    ASSERT_EQ(loaded.warnings.size(), 1);
    EXPECT_TRUE(loaded.warnings[0].startsWith(path));
}

} // namespace
} // namespace orv::config
