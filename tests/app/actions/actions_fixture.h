#pragma once

#include "custom_code/actions/action_services.h"
#include "custom_code/actions/journal_seam.h"
#include "custom_code/actions/result_map.h"
#include "platform/core/clock.h"
#include "platform/functions/fake_functions_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace orv::test {

using namespace std::chrono_literals;
using functions::CallResult;
using functions::FakeFunctionsClient;

inline QJsonValue json(const char *text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

inline CallResult reply(const char *text) {
    return CallResult::success(json(text));
}

// A fake server-functions client installed for one test, and a journal runner
// that records the kinds it wraps.
class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setFunctionsClient(fake);
        setJournalRunner([this](QString azione, QVariantMap dettagli,
                                JournalStep step) -> QCoro::Task<ResultMap> {
            journalled.append(azione);
            journalDetails.append(dettagli);
            ResultMap result = co_await step();
            journalResults.append(result);
            co_return result;
        });
    }
    void TearDown() override {
        setFunctionsClient(nullptr);
        setJournalRunner({});
    }

    // Runs a task to its end, moving the manual clock when it waits on it.
    template <typename T> T finish(QCoro::Task<T> task, core::ScopedClock *clock = nullptr) {
        if (clock) {
            for (int i = 0; i < 1000 && !task.isReady(); ++i)
                clock->advance(100ms);
        }
        return QCoro::waitFor(std::move(task));
    }

    std::shared_ptr<FakeFunctionsClient> fake = std::make_shared<FakeFunctionsClient>();
    QStringList journalled;
    QList<QVariantMap> journalDetails;
    // What each journalled step gave back, before the action reshaped it.
    QList<ResultMap> journalResults;
};

} // namespace orv::test
