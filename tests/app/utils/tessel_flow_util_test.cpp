/*
 * Pins down the results of small value helpers: strict casts from QVariant, defaults for missing
 * values, number and text formatting, list separators, form field controllers, and the equality,
 * hashing and text forms of value types. The tests share no state, so they can run in any order.
 */
#include "tessel_flow/utils/tessel_flow_util.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(CastToType, NumbersAsWantedAndWrongKindsFail) {
    EXPECT_EQ(castToType<int>(QVariant()), std::nullopt);
    // A QVariant holding nullptr counts as absent, just like an invalid one, and gives nullopt
    // instead of an error.
    EXPECT_EQ(castToType<double>(QVariant::fromValue(nullptr)), std::nullopt);
    // A double converts to an integer type when it is whole: 7.0 gives 7, while 7.25 below throws
    // and is not cut to 7.
    EXPECT_EQ(castToType<qint64>(QVariant(7.0)), 7);
    EXPECT_EQ(castToType<int>(QVariant(qint64(42))), 42);
    EXPECT_EQ(castToType<double>(QVariant(3)), 3.0);
    EXPECT_EQ(castToType<double>(QVariant(2.5)), 2.5);
    EXPECT_EQ(castToType<QString>(QVariant(QStringLiteral("x"))), QStringLiteral("x"));
    EXPECT_THROW(castToType<int>(QVariant(7.25)), CastError);
    // Text is not parsed and a bool is not taken as a number, even where QVariant itself could
    // convert them.
    EXPECT_THROW(castToType<int>(QVariant(QStringLiteral("7"))), CastError);
    EXPECT_THROW(castToType<double>(QVariant(QStringLiteral("7.5"))), CastError);
    EXPECT_THROW(castToType<double>(QVariant(true)), CastError);
    EXPECT_THROW(castToType<QString>(QVariant(5)), CastError);
}

TEST(SmallHelpers, DefaultsMapsAndControllers) {
    EXPECT_EQ(valueOrDefault(QString(), QStringLiteral("d")), QStringLiteral("d"));
    // The default replaces an empty string, not a blank one.
    EXPECT_EQ(valueOrDefault(QStringLiteral(" "), QStringLiteral("d")), QStringLiteral(" "));
    EXPECT_EQ(valueOrDefault(std::optional<QString>(QString()), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(valueOrDefault(std::optional<int>(), 4), 4);
    // Zero is a value, so the default 4 applies to the missing optional above but not to this one.
    EXPECT_EQ(valueOrDefault(std::optional<int>(0), 4), 0);

    const QVariantMap map{{QStringLiteral("a"), 1},
                          {QStringLiteral("b"), QVariant()},
                          {QStringLiteral("c"), QVariant::fromValue(nullptr)},
                          {QStringLiteral("d"), QString()},
                          {QStringLiteral("e"), false}};
    // Entries b and c go, the invalid variant and the nullptr one, while an empty string and false
    // are kept. QVariantMap sorts by key, so the order is fixed.
    EXPECT_EQ(withoutNulls(map).keys(),
              (QStringList{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("e")}));

    QLineEdit edit(QStringLiteral("ciao"));
    EXPECT_EQ(text(&edit), QStringLiteral("ciao"));
    EXPECT_EQ(text(static_cast<QLineEdit *>(nullptr)), QString());
}

TEST(FormatNumber, ThreeDecimalTypes) {
    struct Case {
        std::optional<double> value;
        DecimalType type;
        const char *expected;
    };
    // The automatic type keeps up to three decimals and pads none, so 2.34567 gives 2,346 and 0
    // gives 0. The two other types fix two decimals. Rounding comes before grouping: 999.999
    // becomes 1000.00 and then 1.000,00. The minus sign follows the euro sign, and a missing value
    // gives empty text.
    const Case cases[] = {
        {12345.5, DecimalType::automatic, "€12.345,5"},
        {12345.5, DecimalType::periodDecimal, "€12,345.50"},
        {12345.5, DecimalType::commaDecimal, "€12.345,50"},
        {0, DecimalType::periodDecimal, "€0.00"},
        {0, DecimalType::automatic, "€0"},
        {1234567.891, DecimalType::automatic, "€1.234.567,891"},
        {2.34567, DecimalType::automatic, "€2,346"},
        {999.999, DecimalType::commaDecimal, "€1.000,00"},
        {-1500.25, DecimalType::periodDecimal, "€-1,500.25"},
        {std::nullopt, DecimalType::automatic, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(c.value, c.type), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(TextAndLists, CapitalizeDivideEnumerate) {
    struct Case {
        const char *input;
        const char *expected;
    };
    // Just the first letter of each word changes, so eLENA becomes ELENA and not Elena; repeated
    // and leading spaces survive.
    const Case cases[] = {
        {"mario rossi", "Mario Rossi"},
        {"mario  rossi", "Mario  Rossi"},
        {" già fatto", " Già Fatto"},
        {"eLENA", "ELENA"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toCapitalization(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;

    // Separators go between items, so lists of none or one come back as they were.
    EXPECT_EQ(divide(QList<int>{}, 0), QList<int>{});
    EXPECT_EQ(divide(QList<int>{1}, 0), QList<int>{1});
    EXPECT_EQ(divide(QList<int>{1, 2, 3}, 0), (QList<int>{1, 0, 2, 0, 3}));
    int made = 0;
    // The callable runs once per gap, in order: two gaps give -1 and then -2.
    EXPECT_EQ(divide(QList<int>{1, 2, 3}, [&] { return --made; }), (QList<int>{1, -1, 2, -2, 3}));

    const auto pairs = enumerate(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs[1].first, 1);
    EXPECT_EQ(pairs[1].second, QStringLiteral("b"));
}

TEST(FormFieldController, ValueResetAndListeners) {
    FormFieldController<QString> controller(QStringLiteral("uno"));
    QSignalSpy spy(&controller, &FormFieldNotifier::valueChanged);
    controller.setValue(QStringLiteral("uno"));
    EXPECT_EQ(spy.count(), 0);
    controller.setValue(QStringLiteral("due"));
    EXPECT_EQ(spy.count(), 1);
    // Reset restores the constructor's value and notifies as setValue does, which brings the count
    // to 2.
    controller.reset();
    EXPECT_EQ(controller.value(), QStringLiteral("uno"));
    EXPECT_EQ(spy.count(), 2);

    FormListFieldController<QString> list(QStringList{QStringLiteral("a")});
    list.setValue(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    list.reset();
    EXPECT_EQ(list.value(), QStringList{QStringLiteral("a")});
}

TEST(ValueTypes, EqualityAndTextForms) {
    const LatLng point{45.0, 9.19};
    EXPECT_EQ(point.toString(), QStringLiteral("LatLng(lat: 45.0, lng: 9.19)"));
    EXPECT_EQ(point.serialize(), QStringLiteral("45.0,9.19"));
    EXPECT_EQ(point, (LatLng{45.0, 9.19}));
    EXPECT_NE(point, (LatLng{45.0, 9.2}));

    FFPlace place{point,
                  QStringLiteral("Sede"),
                  QStringLiteral("Via Roma 1"),
                  QStringLiteral("Milano"),
                  QStringLiteral("MI"),
                  QStringLiteral("Italia"),
                  QStringLiteral("20100")};
    FFPlace other = place;
    EXPECT_EQ(place, other);
    EXPECT_EQ(qHash(place), qHash(other));
    other.zipCode = QStringLiteral("20121");
    EXPECT_NE(place, other);
    EXPECT_EQ(qHash(place), qHash(other)); // the hash follows the point alone

    const QByteArray bytes("abc");
    FFUploadedFile file{QStringLiteral("a.pdf"), bytes, std::nullopt, 2.0, std::nullopt,
                        QStringLiteral("A.pdf")};
    FFUploadedFile sameBytes = file;
    EXPECT_EQ(file, sameBytes);
    FFUploadedFile copiedBytes = file;
    // This constructor makes a deep copy of the same three characters, while the plain struct copy
    // above shares its buffer. Equality therefore follows the identity of the byte data and not
    // its content.
    copiedBytes.bytes = QByteArray(bytes.constData(), bytes.size());
    EXPECT_NE(file, copiedBytes);
    EXPECT_EQ(file.toString(),
              QStringLiteral("FFUploadedFile(name: a.pdf, bytes: 3, height: null, width: 2.0, "
                             "blurHash: null, originalFilename: A.pdf,)"));
}

} // namespace
} // namespace orv
