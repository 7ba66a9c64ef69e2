/*
 * Holds two preference stores to one contract: a file-backed one on QSettings and one in memory.
 * The typed tests run once per store and get it from the fixture, so code written against either
 * behaves the same with the other. The plain tests that follow cover what only a file can show:
 * values after reopening, entries edited by hand, and a path that cannot be written.
 */
#include "platform/prefs/preferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orv::prefs {
namespace {

// The contract both stores keep.
template <typename P> class PreferencesContract : public ::testing::Test {
protected:
    // Picks the store at compile time. The file lies in the fixture's own folder, so every test
    // starts empty, and the folder outlives the store, which is a local of the test body.
    std::unique_ptr<Preferences> make() {
        if constexpr (std::is_same_v<P, QSettingsPreferences>)
            return std::make_unique<QSettingsPreferences>(dir.filePath(QStringLiteral("p.ini")));
        else
            return std::make_unique<MemoryPreferences>();
    }
    QTemporaryDir dir;
};

using Stores = ::testing::Types<QSettingsPreferences, MemoryPreferences>;
TYPED_TEST_SUITE(PreferencesContract, Stores);

TYPED_TEST(PreferencesContract, TextsRoundTripExactly) {
    // The base class depends on the type parameter, so make() is found only through this->.
    auto prefs = this->make();
    // Texts that an INI file could give back as something else: commas can read as a list, a
    // leading @ marks an encoded variant, and quotes, semicolons and line breaks have a meaning of
    // their own.
    const QStringList texts = {
        QStringLiteral("plain"),
        QString(),
        QStringLiteral("a, b, c"),
        QStringLiteral("@Variant(looks special)"),
        QStringLiteral("42"),
        QStringLiteral("true"),
        QStringLiteral("riga uno\nriga due\t\"citata\" ; # = \\"),
        QStringLiteral("città è già ✓"),
        QStringLiteral("[{\"json\": [1, 2]}]"),
    };
    for (int i = 0; i < texts.size(); ++i) {
        const QString key = QStringLiteral("k%1").arg(i);
        ASSERT_TRUE(prefs->setValue(key, texts[i]).ok()) << i;
        const auto back = prefs->value(key);
        // An empty text has to come back as present. Qt treats null and empty strings as equal, so
        // the comparison below accepts either form for the QString() entry.
        ASSERT_TRUE(back.has_value()) << i;
        EXPECT_EQ(*back, texts[i]) << i;
    }
}

TYPED_TEST(PreferencesContract, AbsentOverwrittenRemovedAndBadKeys) {
    auto prefs = this->make();
    EXPECT_EQ(prefs->value(QStringLiteral("missing")), std::nullopt);
    EXPECT_TRUE(prefs->remove(QStringLiteral("missing")).ok());

    ASSERT_TRUE(prefs->setValue(QStringLiteral("journal/entries"), QStringLiteral("1")).ok());
    ASSERT_TRUE(prefs->setValue(QStringLiteral("journal/entries"), QStringLiteral("2")).ok());
    // Keys that differ only in case are separate entries; the checks below would see one overwrite
    // the other if case were folded.
    ASSERT_TRUE(prefs->setValue(QStringLiteral("Journal/Entries"), QStringLiteral("other")).ok());
    EXPECT_EQ(prefs->value(QStringLiteral("journal/entries")), QStringLiteral("2"));
    EXPECT_EQ(prefs->value(QStringLiteral("Journal/Entries")), QStringLiteral("other"));

    ASSERT_TRUE(prefs->remove(QStringLiteral("journal/entries")).ok());
    EXPECT_EQ(prefs->value(QStringLiteral("journal/entries")), std::nullopt);
    EXPECT_EQ(prefs->value(QStringLiteral("Journal/Entries")), QStringLiteral("other"));

    // An empty key is an error for writing and removing, but simply absent for reading, since
    // value() has no error to return.
    EXPECT_EQ(prefs->setValue(QString(), QStringLiteral("x")).errorCode(),
              QStringLiteral("invalid-argument"));
    EXPECT_EQ(prefs->remove(QString()).errorCode(), QStringLiteral("invalid-argument"));
    EXPECT_EQ(prefs->value(QString()), std::nullopt);
}

TYPED_TEST(PreferencesContract, RemovingAKeyLeavesTheKeysBelowIt) {
    auto prefs = this->make();
    // QSettings::remove("a") by itself also deletes "a/b" and "a/b/c", so the store has to keep
    // them deliberately. The key "ab" guards against matching by bare prefix.
    for (const char *key : {"a", "a/b", "a/b/c", "ab"})
        ASSERT_TRUE(prefs->setValue(QString::fromLatin1(key), QString::fromLatin1(key)).ok());
    ASSERT_TRUE(prefs->remove(QStringLiteral("a")).ok());
    EXPECT_EQ(prefs->value(QStringLiteral("a")), std::nullopt);
    for (const char *key : {"a/b", "a/b/c", "ab"})
        EXPECT_EQ(prefs->value(QString::fromLatin1(key)), QString::fromLatin1(key)) << key;
}

TEST(QSettingsPreferences, ValuesSurviveARestart) {
    QTemporaryDir dir;
    // Neither folder exists yet, so the store has to create both before it can save.
    const QString path = dir.filePath(QStringLiteral("sub/folder/prefs.ini"));
    {
        // The inner scope destroys this store before the file is opened again, so the values below
        // can only come from disk.
        QSettingsPreferences prefs(path);
        ASSERT_TRUE(prefs.setValue(QStringLiteral("a"), QStringLiteral("uno, due")).ok());
        ASSERT_TRUE(prefs.setValue(QStringLiteral("b"), QStringLiteral("tre")).ok());
        ASSERT_TRUE(prefs.remove(QStringLiteral("b")).ok());
    }
    EXPECT_TRUE(QFile::exists(path));
    QSettingsPreferences reopened(path);
    EXPECT_EQ(reopened.value(QStringLiteral("a")), QStringLiteral("uno, due"));
    EXPECT_EQ(reopened.value(QStringLiteral("b")), std::nullopt);
    EXPECT_TRUE(QSettingsPreferences::defaultPath().endsWith(QStringLiteral("/preferences.ini")));
}

TEST(QSettingsPreferences, HandEditedValueThatIsNotTextIsSkipped) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // QSettings parses the unquoted comma as a string list and @ByteArray as bytes. Neither is
    // text, so both read as absent instead of being converted.
    file.write("[General]\nlist=a, b\nbytes=@ByteArray(xyz)\ngood=fine\n");
    file.close();
    QSettingsPreferences prefs(path);
    EXPECT_EQ(prefs.value(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(prefs.value(QStringLiteral("bytes")), std::nullopt);
    EXPECT_EQ(prefs.value(QStringLiteral("good")), QStringLiteral("fine"));
    // Overwriting the unreadable value repairs it.
    ASSERT_TRUE(prefs.setValue(QStringLiteral("list"), QStringLiteral("x")).ok());
    EXPECT_EQ(prefs.value(QStringLiteral("list")), QStringLiteral("x"));
}

TEST(QSettingsPreferences, UnwritableFileIsReportedNotSilentlyLost) {
    QTemporaryDir dir;
    // The parent "folder" is a regular file, so nothing can be written below it.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QSettingsPreferences prefs(blocker + QStringLiteral("/prefs.ini"));
    // QSettings itself reports no failure from setValue, so the store has to check that the write
    // reached the disk before it answers.
    EXPECT_EQ(prefs.setValue(QStringLiteral("k"), QStringLiteral("v")).errorCode(),
              QStringLiteral("unavailable"));
}

} // namespace
} // namespace orv::prefs
