#include "tessel_flow/theme/theme_fonts.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>

namespace orv {

namespace {

// Where Debian's font packages put the files we need, by file name pattern.
struct FontSource {
    const char *directory;
    const char *pattern;
};

const FontSource kSources[] = {
    {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF", "Roboto-*.ttf"},
    {"/usr/share/fonts/truetype/roboto/unhinted", "RobotoCondensed-*.ttf"},
    {"/usr/share/fonts/opentype/inter", "Inter-*.otf"},
    {"/usr/share/fonts/truetype/materialdesignicons-webfont", "materialdesignicons-webfont.ttf"},
    {"/usr/share/fonts/opentype/font-awesome", "FontAwesome.otf"},
    {"/usr/share/fonts/truetype/font-awesome", "fontawesome-webfont.ttf"},
    // Emoji in texts such as a conversation's document mark ("📄").
    {"/usr/share/fonts/truetype/noto", "NotoColorEmoji.ttf"},
};

QStringList filesFor(const FontSource &source) {
    QDir dir(QString::fromLatin1(source.directory));
    QStringList files;
    if (dir.exists()) {
        for (const QString &name :
             dir.entryList({QString::fromLatin1(source.pattern)}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
        return files;
    }
    // Another layout of the same packages: look for the file names anywhere
    // under the system font folder.
    QDirIterator it(QStringLiteral("/usr/share/fonts"), {QString::fromLatin1(source.pattern)},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

QStringList fallbackFamiliesFor(const QString &family) {
    // Debian ships neither Oswald nor Inter Tight: the nearest families that
    // it does ship stand in for them.
    if (family == QLatin1String("Oswald"))
        return {QStringLiteral("Roboto Condensed"), QStringLiteral("Roboto")};
    if (family == QLatin1String("Inter Tight"))
        return {QStringLiteral("Inter")};
    return {};
}

QStringList loadThemeFonts() {
    static bool substitutionsSet = false;
    static QHash<QString, int> loaded;
    QStringList added;
    for (const FontSource &source : kSources) {
        for (const QString &file : filesFor(source)) {
            if (loaded.contains(file))
                continue;
            const int id = QFontDatabase::addApplicationFont(file);
            if (id < 0) {
                qWarning("theme: cannot load font %s", qPrintable(file));
                continue;
            }
            loaded.insert(file, id);
            added << file;
        }
    }
    if (!substitutionsSet) {
        substitutionsSet = true;
        for (const char *family : {"Oswald", "Inter Tight"}) {
            const QString name = QString::fromLatin1(family);
            if (!QFontDatabase::hasFamily(name))
                QFont::insertSubstitutions(name, fallbackFamiliesFor(name));
        }
    }
    return added;
}

} // namespace orv
