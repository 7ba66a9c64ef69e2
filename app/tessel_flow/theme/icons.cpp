/*
 * Turns icon names into pictures. A constant table pairs each name with a font family and a code
 * point, a hash built from that table answers lookups by name, and the painting function looks a
 * name up, asks the glyph for its font and text, and draws that one character on a transparent
 * pixmap. Table and hash are function-local statics, made on first use and kept until the program
 * ends. Drawing needs a running QGuiApplication, and the two icon families must be known to Qt's
 * font database by then; loadThemeFonts registers their files.
 */
#include "tessel_flow/theme/icons.h"

#include "tessel_flow/theme/theme_fonts.h"

#include <QHash>
#include <QPainter>

namespace orv {

namespace {

// The family is part of a glyph's identity, because the two fonts use the same numbers for
// different pictures: 0xF0F4 is event_busy through mdi but coffee_rounded through fa. Moving a row
// to the other helper therefore means looking up a new code point as well.
IconGlyph mdi(char32_t cp) {
    return {QString::fromLatin1(kMaterialIconsFamily), cp};
}
// Font Awesome counterpart of mdi. The brace order follows the fields of IconGlyph, family first
// and code point second.
IconGlyph fa(char32_t cp) {
    return {QString::fromLatin1(kFontAwesomeFamily), cp};
}

} // namespace

// fromUcs4 takes a pointer and a length, so the single code point is passed as an array of one.
// The result is UTF-16: 0xF0F5 gives one QChar, while a code point above 0xFFFF would give a
// surrogate pair, so the string's length is not a count of glyphs.
QString IconGlyph::text() const {
    return QString::fromUcs4(&codepoint, 1);
}

// The size is in logical pixels, not points, so that an icon fills the same square whatever the
// screen's dots per inch. Scaling for a high-density screen is left to the painter.
QFont IconGlyph::font(qreal pixelSize) const {
    QFont f(family);
    f.setFamilies({family});
    // QFont rejects a pixel size of zero or less, hence the floor of 1. Fractions are rounded:
    // 17.5 becomes 18, and 0.4 rounds to 0 and is raised to 1.
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    // Icon code points lie in the private use area, where each font places its own pictures.
    // Without this flag Qt could take a glyph missing here from some other font and show an
    // unrelated symbol.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

// Built once, on the first call, and never changed afterwards, so the returned reference stays
// valid for the rest of the program. Names are plain keys: the digits after a colon are not
// parsed, and the glyph drawn is the one in the second column, as with own1:E800, which draws
// 0xF2DC. Several names may share a glyph, as access_time and schedule do with 0xF150.
const std::vector<IconEntry> &iconTable() {
    // Glyphs of Debian's Material Design Icons (1.6) and Font Awesome (4.7).
    // Icons those fonts lack (newer Font Awesome code points, the own icon
    // fonts that are not shipped) take a glyph of the same meaning.
    static const std::vector<IconEntry> table = {
        // Standard icons.
        {QStringLiteral("event_note"), mdi(0xF0F5)},
        {QStringLiteral("history"), mdi(0xF2DA)},
        {QStringLiteral("auto_awesome"), mdi(0xF068)},
        {QStringLiteral("account_tree"), mdi(0xF4AA)},
        {QStringLiteral("event_busy"), mdi(0xF0F4)},
        {QStringLiteral("settings"), mdi(0xF493)},
        {QStringLiteral("admin_panel_settings"), mdi(0xF483)},
        {QStringLiteral("fire_truck"), fa(0xF0D1)},
        {QStringLiteral("business"), mdi(0xF1D7)},
        {QStringLiteral("shield"), mdi(0xF498)},
        {QStringLiteral("menu_book"), mdi(0xF0BE)},
        {QStringLiteral("domain_add"), mdi(0xF146)},
        {QStringLiteral("badge"), mdi(0xF5D2)},
        {QStringLiteral("gavel"), mdi(0xF29B)},
        {QStringLiteral("person_outline"), mdi(0xF013)},
        {QStringLiteral("person"), mdi(0xF004)},
        {QStringLiteral("group"), mdi(0xF00E)},
        {QStringLiteral("person_add"), mdi(0xF014)},
        {QStringLiteral("arrow_back"), mdi(0xF04D)},
        {QStringLiteral("arrow_back_ios"), mdi(0xF141)},
        {QStringLiteral("chevron_left"), mdi(0xF141)},
        {QStringLiteral("chevron_right"), mdi(0xF142)},
        {QStringLiteral("keyboard_arrow_down"), mdi(0xF140)},
        {QStringLiteral("keyboard_arrow_up"), mdi(0xF143)},
        {QStringLiteral("arrow_drop_down"), mdi(0xF35D)},
        {QStringLiteral("close"), mdi(0xF156)},
        {QStringLiteral("replay"), mdi(0xF459)},
        {QStringLiteral("cancel"), mdi(0xF159)},
        {QStringLiteral("block"), mdi(0xF0AD)},
        {QStringLiteral("add"), mdi(0xF415)},
        {QStringLiteral("add_box"), mdi(0xF416)},
        {QStringLiteral("remove"), mdi(0xF374)},
        {QStringLiteral("delete"), mdi(0xF1C0)},
        {QStringLiteral("edit"), mdi(0xF3EB)},
        {QStringLiteral("edit_square"), mdi(0xF3ED)},
        {QStringLiteral("calendar_today"), mdi(0xF0F6)},
        {QStringLiteral("calendar_month"), mdi(0xF0ED)},
        {QStringLiteral("event_available"), mdi(0xF0EF)},
        {QStringLiteral("date_range"), mdi(0xF0F1)},
        {QStringLiteral("search"), mdi(0xF349)},
        {QStringLiteral("check"), mdi(0xF12C)},
        {QStringLiteral("check_circle"), mdi(0xF5E0)},
        {QStringLiteral("check_box"), mdi(0xF132)},
        {QStringLiteral("check_box_outline_blank"), mdi(0xF131)},
        {QStringLiteral("radio_button_checked"), mdi(0xF43E)},
        {QStringLiteral("refresh"), mdi(0xF450)},
        {QStringLiteral("sync"), mdi(0xF4E6)},
        {QStringLiteral("info_outline"), mdi(0xF2FD)},
        {QStringLiteral("help_outline"), mdi(0xF625)},
        {QStringLiteral("login"), mdi(0xF342)},
        {QStringLiteral("logout"), mdi(0xF343)},
        {QStringLiteral("home"), mdi(0xF2DC)},
        {QStringLiteral("restaurant"), mdi(0xF25A)},
        {QStringLiteral("restaurant_menu"), mdi(0xF4A3)},
        {QStringLiteral("access_time"), mdi(0xF150)},
        {QStringLiteral("schedule"), mdi(0xF150)},
        {QStringLiteral("alarm"), mdi(0xF020)},
        {QStringLiteral("attach_file"), mdi(0xF3E2)},
        {QStringLiteral("download"), mdi(0xF1DA)},
        {QStringLiteral("upload"), mdi(0xF552)},
        {QStringLiteral("cloud_upload"), mdi(0xF167)},
        {QStringLiteral("share"), mdi(0xF497)},
        {QStringLiteral("send"), mdi(0xF48A)},
        {QStringLiteral("visibility"), mdi(0xF208)},
        {QStringLiteral("visibility_off"), mdi(0xF209)},
        {QStringLiteral("email"), mdi(0xF1EE)},
        {QStringLiteral("lock"), mdi(0xF33E)},
        {QStringLiteral("key"), mdi(0xF306)},
        {QStringLiteral("notifications"), mdi(0xF09A)},
        {QStringLiteral("notifications_active"), mdi(0xF09E)},
        {QStringLiteral("warning"), mdi(0xF026)},
        {QStringLiteral("warning_amber"), mdi(0xF02A)},
        {QStringLiteral("error_outline"), mdi(0xF028)},
        {QStringLiteral("priority_high"), mdi(0xF028)},
        {QStringLiteral("menu"), mdi(0xF35C)},
        {QStringLiteral("more_vert"), mdi(0xF1D9)},
        {QStringLiteral("filter_list"), mdi(0xF236)},
        {QStringLiteral("picture_as_pdf"), mdi(0xF225)},
        {QStringLiteral("image"), mdi(0xF2E9)},
        {QStringLiteral("description"), mdi(0xF219)},
        {QStringLiteral("file_copy"), mdi(0xF222)},
        {QStringLiteral("table_view"), mdi(0xF21B)},
        {QStringLiteral("folder"), mdi(0xF24B)},
        {QStringLiteral("local_shipping"), mdi(0xF53D)},
        {QStringLiteral("flight"), mdi(0xF01D)},
        {QStringLiteral("directions_car"), mdi(0xF10B)},
        {QStringLiteral("local_hospital"), mdi(0xF2E0)},
        {QStringLiteral("medication"), mdi(0xF402)},
        {QStringLiteral("school"), mdi(0xF474)},
        {QStringLiteral("beach_access"), mdi(0xF092)},
        {QStringLiteral("content_copy"), mdi(0xF18F)},
        {QStringLiteral("print"), mdi(0xF42A)},
        {QStringLiteral("format_list_numbered"), mdi(0xF27B)},
        {QStringLiteral("chat"), mdi(0xF369)},
        {QStringLiteral("lightbulb"), mdi(0xF335)},
        {QStringLiteral("place"), mdi(0xF34E)},
        {QStringLiteral("phone"), mdi(0xF3F2)},
        {QStringLiteral("language"), mdi(0xF59F)},
        {QStringLiteral("link"), mdi(0xF337)},
        {QStringLiteral("star"), mdi(0xF4CE)},
        {QStringLiteral("favorite"), mdi(0xF2D1)},
        {QStringLiteral("local_fire_department"), mdi(0xF238)},
        {QStringLiteral("directions_walk"), mdi(0xF583)},
        {QStringLiteral("backspace"), mdi(0xF30D)},
        {QStringLiteral("add_comment"), mdi(0xF183)},
        {QStringLiteral("text_fields"), mdi(0xF27F)},

        // Font Awesome solid glyphs, by code point.
        {QStringLiteral("fa:F0C0"), fa(0xF0C0)}, // users
        {QStringLiteral("fa:F0CB"), fa(0xF0CB)}, // list-ol
        {QStringLiteral("fa:F017"), fa(0xF017)}, // clock
        {QStringLiteral("fa:F0D1"), fa(0xF0D1)}, // truck
        {QStringLiteral("coffee_rounded"), fa(0xF0F4)},
        // umbrella-beach is newer than Font Awesome 4.7: the beach glyph.
        {QStringLiteral("fa:F5CA"), mdi(0xF092)},

        // The application's own icon fonts are not shipped: glyphs of the
        // same meaning.
        {QStringLiteral("own1:E800"), mdi(0xF2DC)},  // home
        {QStringLiteral("own1:E803"), mdi(0xF4A6)},  // canteen
        {QStringLiteral("own2:E800"), mdi(0xF0F0)},  // permit
        {QStringLiteral("own2:E802"), mdi(0xF150)},  // clock-in
        {QStringLiteral("own2:E807"), mdi(0xF092)},  // leave
        {QStringLiteral("own3:E807"), mdi(0xF4A6)},  // canteen (bottom bar)
        {QStringLiteral("Moon1:E900"), mdi(0xF4A3)}, // any other dish
        {QStringLiteral("Moon1:E901"), fa(0xF000)},  // drinks
        {QStringLiteral("Moon1:E904"), mdi(0xF10F)}, // side dish
        {QStringLiteral("Moon1:E90E"), mdi(0xF25C)}, // first course
        {QStringLiteral("Moon1:E907"), mdi(0xF0EB)}, // dessert
        {QStringLiteral("Moon1:E90D"), mdi(0xF25A)}, // one-dish meal
        {QStringLiteral("Moon3:E906"), mdi(0xF23A)}, // main course
        {QStringLiteral("Moon3:E903"), mdi(0xF32A)}, // vegetarian badge
        {QStringLiteral("Moon3:E904"), mdi(0xF19A)}, // omnivore badge
        {QStringLiteral("privacy"), mdi(0xF498)},
        {QStringLiteral("eating_habits"), mdi(0xF25B)},
        {QStringLiteral("open_in_new"), mdi(0xF3CC)},
        {QStringLiteral("folder_open"), mdi(0xF256)},
        {QStringLiteral("folder_shared"), mdi(0xF24C)},
        {QStringLiteral("alternate_email"), mdi(0xF065)},
        {QStringLiteral("lock_reset"), mdi(0xF33E)}, // the font has no lock with an arrow,
        {QStringLiteral("auto_stories"), mdi(0xF5DA)},
    };
    return table;
}

// Matches the whole name, case included, so "Home" does not find "home". The glyph is handed out
// as a copy, and a name outside the table gives an empty optional rather than a default picture,
// which leaves the caller to decide what to show.
std::optional<IconGlyph> iconGlyph(const QString &name) {
    // Copies the table into a hash on the first call, so that later lookups need not scan the
    // rows. The lambda lets the static be filled while it is being initialised, which C++ does
    // once even when several threads arrive together.
    static const QHash<QString, IconGlyph> index = [] {
        QHash<QString, IconGlyph> h;
        // Inserting an existing key replaces its value, so if a name stood in the table twice, the
        // later row would win here, while a reader walking iconTable would still see both.
        for (const IconEntry &e : iconTable())
            h.insert(e.name, e.glyph);
        return h;
    }();
    const auto it = index.constFind(name);
    if (it == index.constEnd())
        return std::nullopt;
    return *it;
}

// The order of steps matters: the pixmap gets its size, its clear background and its pixel ratio
// before the name is looked up, so that an unknown icon still returns a blank of the right
// dimensions and does not shift a layout.
QPixmap iconPixmap(const QString &name, qreal size, const QColor &color, qreal dpr) {
    // Physical pixels, at least one, since a pixmap of zero width would be null and could not be
    // painted on. A size of 24 at a ratio of 1.5 gives 36; a size of 15 at the same ratio gives
    // 22.5, rounded to 23.
    const int side = std::max(1, qRound(size * dpr));
    QPixmap pm(side, side);
    // A new pixmap holds undefined pixels, so it has to be cleared before anything is drawn or
    // returned.
    pm.fill(Qt::transparent);
    // Must come before the painter is opened: from here on painting uses logical coordinates, so
    // for 24 at 1.5 a rectangle of 24 by 24 covers all 36 by 36 physical pixels.
    pm.setDevicePixelRatio(dpr);
    const auto glyph = iconGlyph(name);
    if (!glyph) {
        qWarning("theme: no glyph for icon %s", qPrintable(name));
        return pm;
    }
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Text is drawn with the pen, not the brush, so the pen alone gives the icon its colour,
    // including any transparency in it.
    p.setPen(color);
    // Takes the logical size, not side. The painter already scales by the pixel ratio, so passing
    // side would enlarge the glyph twice.
    p.setFont(glyph->font(size));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph->text());
    return pm;
}

} // namespace orv
