#pragma once

#include "platform/core/result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace orv::admin {

// Takes the export's text piece by piece, in order.
using ExportSink = std::function<core::Status(const QByteArray &)>;

// Writes the export document by document as it reads it, so that no more
// than one page of documents is held at a time: the documents of the given
// collections (every collection of the file when none is given), then every
// account with its password hash, as JSON text in the import form. The
// embedded file is read in one snapshot and never written (see
// ReadOnlyDatabase); the cloud database page by page. A document that cannot
// be read is left out and named in `skipped` with why.
QCoro::Task<core::Status> exportTo(QString databasePath, QStringList collections, ExportSink sink,
                                   QStringList *skipped = nullptr);

// Whether document id `a` comes after `b` in the order a database's pages
// come in (by code point, as their UTF-8 bytes compare).
bool laterId(const QString &a, const QString &b);

// The collections (and subcollections) of the embedded database file that
// hold documents, in order of their path.
core::Result<QStringList> storedCollections(const QString &databasePath);

} // namespace orv::admin
