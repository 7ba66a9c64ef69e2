/*
 * Funnels both public overloads into the one virtual doCall, so a client implements a single
 * method. The map overload converts its arguments to JSON first; the timeout passes through
 * unchanged.
 */
#include "platform/functions/functions_client.h"

namespace orv::functions {

FunctionsClient::~FunctionsClient() = default;

QCoro::Task<CallResult> FunctionsClient::call(QString name, QJsonObject args,
                                              std::chrono::milliseconds timeout) {
    return doCall(std::move(name), std::move(args), timeout);
}

QCoro::Task<CallResult> FunctionsClient::call(QString name, QVariantMap args,
                                              std::chrono::milliseconds timeout) {
    return doCall(std::move(name), QJsonObject::fromVariantMap(args), timeout);
}

} // namespace orv::functions
