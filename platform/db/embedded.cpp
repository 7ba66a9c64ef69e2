#include "platform/db/embedded.h"

namespace orv::db {

struct EmbeddedDatabase::Impl {
    FaultInjection faults;
    QString filePath;
};

EmbeddedDatabase::EmbeddedDatabase()
    : m_impl(std::make_unique<Impl>()) {}
EmbeddedDatabase::~EmbeddedDatabase() = default;

FaultInjection &EmbeddedDatabase::faults() {
    return m_impl->faults;
}

QString EmbeddedDatabase::filePath() const {
    return m_impl->filePath;
}

core::Result<std::shared_ptr<EmbeddedDatabase>>
openEmbeddedDatabase(const QString &filePath, const EmbeddedOptions &options) {
    Q_UNUSED(filePath);
    Q_UNUSED(options);
    return core::Error{QString::fromLatin1(code::Unavailable),
                       QStringLiteral("Not implemented yet")};
}

} // namespace orv::db
