// The embedded file storage on a temporary folder.
#include "platform/storage/embedded_file_storage.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orv::storage {
namespace {

using test::run;

// An unreadable file yields the marker "<missing>" rather than an empty array, so a comparison can
// tell it from an empty file and a failed check prints something readable.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The return type has to be void because ASSERT_TRUE leaves with a bare return. A failed open ends
// only this helper; the caller carries on. QFile does not create parent folders, hence the mkpath
// first.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class EmbeddedStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        // A file beside the storage folder that nothing may reach.
        writeFile(outside() + QStringLiteral("/secret.txt"), "segreto");
    }

    QString dataDir() const { return temp.path(); }
    QString outside() const { return dataDir() + QStringLiteral("/outside"); }

    // Every file under the data directory with its content, to show that
    // nothing was written or removed.
    QMap<QString, QByteArray> snapshot() const {
        // The map is ordered by path, so two snapshots compare equal whatever order the iterator
        // visits the files in.
        QMap<QString, QByteArray> files;
        // Without FollowSymlinks the iterator does not descend into linked folders. The System
        // flag also lists dangling links, which readFile records as "<missing>". Empty folders
        // leave no trace in a snapshot.
        QDirIterator it(dataDir(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, readFile(path));
        }
        return files;
    }

    // Must stay declared before storage: members are initialised in declaration order, and storage
    // takes its folder from temp.path(). Destruction runs in reverse, so the folder is deleted
    // last.
    QTemporaryDir temp;
    EmbeddedFileStorage storage{EmbeddedFileStorage::folderIn(temp.path())};
};

TEST_F(EmbeddedStorageTest, UploadGivesAFileAddressThatDownloadAndDeleteAccept) {
    // The spaces, the dot that ends a folder name, the accent and above all the "#" test the
    // escaping: an unescaped "#" would start a URL fragment and cut the path short.
    const QString path =
        QStringLiteral("assenze/Acme S.p.A./uid-1/1700000000000_certificato #1 à.pdf");

    const auto uploaded = run(storage.upload(path, "%PDF-1", QStringLiteral("application/pdf")));
    ASSERT_TRUE(uploaded.ok()) << uploaded.error().message.toStdString();
    const QUrl url = *uploaded;
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(readFile(url.toLocalFile()), "%PDF-1");
    // Compared with the canonical root, since the temporary folder may itself be reached through a
    // link. The added slash keeps a sibling folder with the same prefix from matching.
    EXPECT_TRUE(url.toLocalFile().startsWith(storage.folder().canonicalRoot() + QLatin1Char('/')));
    EXPECT_EQ(storage.folder().pathOfUrl(url), path);
    EXPECT_EQ(storage.pathOf(url), path);
    EXPECT_TRUE(storage.isOwnUrl(QUrl(url.toString()))); // survives a trip through text

    // Uploading again replaces the bytes at the same address.
    EXPECT_EQ(*run(storage.upload(path, "%PDF-2", QStringLiteral("application/pdf"))), url);
    EXPECT_EQ(readFile(url.toLocalFile()), "%PDF-2");
    EXPECT_EQ(*run(storage.downloadUrl(path)), url);

    EXPECT_TRUE(run(storage.removeByUrl(url)).ok());
    EXPECT_FALSE(QFile::exists(url.toLocalFile()));
    EXPECT_EQ(run(storage.downloadUrl(path)).errorCode(), QStringLiteral("object-not-found"));
    // Removing is not idempotent: a second removal reports the missing file instead of succeeding
    // quietly.
    EXPECT_EQ(run(storage.remove(path)).errorCode(), QStringLiteral("object-not-found"));

    ASSERT_TRUE(run(storage.upload(QStringLiteral("rspp/a.txt"), "x", {})).ok());
    EXPECT_TRUE(run(storage.remove(QStringLiteral("rspp/a.txt"))).ok());
    EXPECT_EQ(run(storage.remove(QStringLiteral("rspp"))).errorCode(),
              QStringLiteral("object-not-found")); // a folder is not a stored file
}

TEST_F(EmbeddedStorageTest, UnsafePathsAreRefusedAndNothingIsWritten) {
    // Gives the snapshot a stored file to lose and makes folder "a" exist, so the paths below that
    // start with it are not refused merely for a missing folder.
    ASSERT_TRUE(run(storage.upload(QStringLiteral("a/keep.txt"), "keep", {})).ok());
    const auto before = snapshot();
    // The length cases count UTF-8 bytes: 128 letters of two bytes each make 256, as many as the
    // 256 plain "x". In the last case each folder name has only 200 characters, but six of them
    // with their slashes plus "f.txt" come to 1211, so the whole path is what is too long.
    const QStringList unsafe{
        QString(),
        QStringLiteral("/abs.txt"),
        QStringLiteral("a/"),
        QStringLiteral("a//b.txt"),
        QStringLiteral(".."),
        QStringLiteral("../outside/secret.txt"),
        QStringLiteral("a/../../outside/secret.txt"),
        QStringLiteral("a/./keep.txt"),
        QStringLiteral("a\\..\\..\\x.txt"),
        QStringLiteral("a/b\nc.txt"),
        QStringLiteral("a/b\tc.txt"),
        QStringLiteral("a/b") + QChar(0) + QStringLiteral("c.txt"),
        QStringLiteral("a/b") + QChar(0x7f) + QStringLiteral(".txt"),
        QStringLiteral("a/b") + QChar(0x85) + QStringLiteral(".txt"),
        // Bidirectional controls make a name read as another one.
        QStringLiteral("a/fattura") + QChar(0x202E) + QStringLiteral("fdp.exe"),
        QStringLiteral("a/b") + QChar(0x202A) + QStringLiteral(".txt"),
        QStringLiteral("a/b") + QChar(0x2066) + QStringLiteral(".txt"),
        QStringLiteral("a/b") + QChar(0x2069) + QStringLiteral(".txt"),
        // Longer than a file name or a whole storage path may be.
        QStringLiteral("a/") + QString(256, QLatin1Char('x')),
        QStringLiteral("a/") + QString(128, QChar(0x00E8)),
        (QString(200, QLatin1Char('d')) + QLatin1Char('/')).repeated(6) + QStringLiteral("f.txt"),
    };
    for (const QString &path : unsafe) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(run(storage.upload(path, "evil", {})).errorCode(),
                  QStringLiteral("invalid-argument"));
        // The code is invalid-argument, not object-not-found: the path is refused for its form,
        // whether or not a file is there.
        EXPECT_EQ(run(storage.downloadUrl(path)).errorCode(), QStringLiteral("invalid-argument"));
        EXPECT_EQ(run(storage.remove(path)).errorCode(), QStringLiteral("invalid-argument"));
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(EmbeddedStorageTest, LinksInsideTheFolderCannotLeadOut) {
    const QString root = storage.folder().root();
    // Nothing has been uploaded yet in this test, and QFile::link does not create the folder that
    // is to hold the link.
    QDir().mkpath(root);
    ASSERT_TRUE(QFile::link(outside(), root + QStringLiteral("/dirlink")));
    ASSERT_TRUE(QFile::link(outside() + QStringLiteral("/secret.txt"),
                            root + QStringLiteral("/filelink.txt")));
    ASSERT_TRUE(
        QFile::link(dataDir() + QStringLiteral("/nowhere"), root + QStringLiteral("/dangling")));
    // Taken after the links are made, so that they belong to the expected state.
    const auto before = snapshot();

    for (const QString &path :
         {QStringLiteral("dirlink/new.txt"), QStringLiteral("dirlink/secret.txt"),
          QStringLiteral("filelink.txt"), QStringLiteral("dangling"),
          QStringLiteral("dangling/x.txt")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(run(storage.upload(path, "evil", {})).errorCode(),
                  QStringLiteral("invalid-argument"));
        // Removal is refused even for filelink.txt itself, where deleting the link would leave its
        // target alone.
        EXPECT_EQ(run(storage.remove(path)).errorCode(), QStringLiteral("invalid-argument"));
        EXPECT_FALSE(storage.isOwnUrl(QUrl::fromLocalFile(root + QLatin1Char('/') + path)));
    }
    EXPECT_EQ(snapshot(), before);
    // The snapshot lists files only, so an empty folder created through the dangling link would
    // show up only here.
    EXPECT_FALSE(QFile::exists(dataDir() + QStringLiteral("/nowhere")));
}

TEST_F(EmbeddedStorageTest, ForeignAddressesAreNeitherOwnNorDeleted) {
    const QUrl own = *run(storage.upload(QStringLiteral("a/b.txt"), "b", {}));
    const QString root = storage.folder().canonicalRoot();
    const auto before = snapshot();

    // Each variant keeps the path of a stored file and changes one other part of the address, so a
    // refusal can only come from that part.
    QUrl withHost = own;
    withHost.setHost(QStringLiteral("server"));
    QUrl withQuery = own;
    withQuery.setQuery(QStringLiteral("x=1"));
    QUrl withFragment = own;
    withFragment.setFragment(QStringLiteral("top"));
    // Besides places outside the root, the list holds the root and its folder "a", which are
    // inside but are not stored files. One entry spells its parent step as percent-encoded dots.
    const QList<QUrl> foreign{
        QUrl::fromLocalFile(outside() + QStringLiteral("/secret.txt")),
        QUrl(QStringLiteral("file:///etc/passwd")),
        QUrl::fromLocalFile(root),
        QUrl::fromLocalFile(root + QStringLiteral("/")),
        QUrl::fromLocalFile(root + QStringLiteral("/a")),
        QUrl::fromLocalFile(root + QStringLiteral("/../outside/secret.txt")),
        QUrl(QStringLiteral("file://") + root + QStringLiteral("/a/%2E%2E/../outside/secret.txt")),
        QUrl::fromLocalFile(root + QStringLiteral("2/a/b.txt")), // a sibling sharing the prefix
        withHost,
        withQuery,
        withFragment,
        QUrl(QStringLiteral("https://example.com/a/b.txt")),
        QUrl(QStringLiteral("a/b.txt")),
        QUrl(),
    };
    for (const QUrl &url : foreign) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_FALSE(storage.isOwnUrl(url));
        // The returned check must agree with isOwnUrl on every address here.
        EXPECT_FALSE(storage.ownUrlCheck()(url));
        EXPECT_EQ(storage.pathOf(url), std::nullopt);
        EXPECT_EQ(run(storage.removeByUrl(url)).errorCode(), QStringLiteral("invalid-argument"));
    }
    EXPECT_EQ(snapshot(), before);
    // Guards against a check that simply refuses everything.
    EXPECT_TRUE(storage.ownUrlCheck()(own));
}

TEST(ContentTypeTest, FollowsTheExtension) {
    // Only names are given, with no files behind them. Upper-case extensions count too, and a
    // missing or unknown one falls back to application/octet-stream.
    const std::vector<std::pair<const char *, const char *>> cases{
        {"certificato.pdf", "application/pdf"},
        {"FOTO.JPG", "image/jpeg"},
        {"scan.png", "image/png"},
        {"nota.txt", "text/plain"},
        {"report.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"lettera.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"senza_estensione", "application/octet-stream"},
        {"strano.zzqx", "application/octet-stream"},
    };
    for (const auto &[name, type] : cases)
        EXPECT_EQ(contentTypeFor(QString::fromLatin1(name)), QString::fromLatin1(type)) << name;
}

} // namespace
} // namespace orv::storage
