// The example host on a kept storage folder, run after run as a user runs it: its in-process
// service never hands a number out twice, so a deletion the store still has to send for an
// old record cannot remove a newer one that was given the old record's number.

#include "platform/print/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* numberingFile = "host-service-next-ugc-id";

// Runs one demo on the kept folder; false (with the output) when it did not exit with 0.
::testing::AssertionResult runDemo(const printtest::TemporaryFolder& folder, const std::string& demo)
{
    auto output = printtest::commandOutput("XDG_DATA_HOME=" + printtest::quoted(folder.file("data")) + " "
        + std::string(LECTORO_HOST) + " --demo-" + demo + " --storage " + printtest::quoted(folder.file("storage"))
        + " 2>&1; echo \"exit: $?\"");
    if (output && output->ends_with("exit: 0\n"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "--demo-" << demo << ":\n" << output.value_or("(did not run)");
}

struct StoredRecord {
    std::string localID;
    std::string serviceID;
    int status = 0;
};

// Every record of the folder's store, read with SQLite itself.
std::vector<StoredRecord> storedRecords(const printtest::TemporaryFolder& folder)
{
    std::vector<StoredRecord> records;
    sqlite3* store = nullptr;
    sqlite3_stmt* rows = nullptr;
    const std::string path = folder.file("storage/lectoro-store.sqlite");
    if (sqlite3_open_v2(path.c_str(), &store, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(store, "SELECT local_id, ugc_id, status FROM ugc", -1, &rows, nullptr) == SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW)
            records.push_back({ reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)), sqlite3_column_int(rows, 2) });
    }
    EXPECT_TRUE(rows) << "the store at " << path << " could not be read: " << sqlite3_errmsg(store);
    sqlite3_finalize(rows);
    sqlite3_close_v2(store);
    return records;
}

// What the folder's numbering file holds, or -1 without one.
long long keptNumber(const printtest::TemporaryFolder& folder)
{
    std::ifstream in(folder.file("storage/") + numberingFile);
    long long number = -1;
    in >> number;
    return in ? number : -1;
}

// No two records share a service id, and the next number to hand out is past all of them.
void expectNumbersNotReused(const printtest::TemporaryFolder& folder, const std::vector<StoredRecord>& records)
{
    std::map<std::string, std::string> ownerOf;
    for (const auto& record : records) {
        if (record.serviceID.empty())
            continue;
        auto [held, fresh] = ownerOf.emplace(record.serviceID, record.localID);
        EXPECT_TRUE(fresh) << "service id " << record.serviceID << " is both " << held->second << "'s and "
                           << record.localID << "'s";
        EXPECT_LT(std::stoll(record.serviceID), keptNumber(folder)) << record.localID;
    }
}

const StoredRecord* recordOf(const std::vector<StoredRecord>& records, const std::string& localID)
{
    for (const auto& record : records) {
        if (record.localID == localID)
            return &record;
    }
    return nullptr;
}

TEST(HostServiceNumberingTests, ASaveOutlivesAnOlderRecordsDeletionSentInALaterRun)
{
    printtest::TemporaryFolder folder;
    // A fresh folder numbers from 1001, as every run on a temporary folder does.
    ASSERT_TRUE(runDemo(folder, "highlight"));
    auto records = storedRecords(folder);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].serviceID, "1001");
    const std::string highlight = records[0].localID;

    // A note on the same words, deleted: the highlight's record is left a deletion not yet sent.
    ASSERT_TRUE(runDemo(folder, "notes"));
    records = storedRecords(folder);
    ASSERT_TRUE(recordOf(records, highlight));
    EXPECT_EQ(recordOf(records, highlight)->status, 3);

    // A new process saves three records, then sends the stored deletion of 1001.
    ASSERT_TRUE(runDemo(folder, "mydata"));
    records = storedRecords(folder);
    for (const char* saved : { "demo-1", "demo-2", "demo-3" }) {
        const StoredRecord* record = recordOf(records, saved);
        ASSERT_TRUE(record) << saved << " is gone from the store";
        EXPECT_NE(record->status, 3) << saved;
        EXPECT_NE(record->serviceID, "1001") << saved;
    }
    expectNumbersNotReused(folder, records);
    // This run's service never held 1001: the deletion is done all the same, not sent again
    // at every sync.
    EXPECT_FALSE(recordOf(records, highlight)) << "the old highlight's deletion is still waiting to be sent";
}

// Without its numbering file a folder goes on past the highest id its store holds.
TEST(HostServiceNumberingTests, AFolderWithoutAReadableNumberGoesOnPastItsStore)
{
    struct Case {
        const char* name;
        // The file's text; null removes it.
        const char* text;
    };
    const Case cases[] = {
        { "removed", nullptr },
        { "cut short", "" },
        { "not a number", "10x4\n" },
        { "below the first number", "7\n" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        printtest::TemporaryFolder folder;
        ASSERT_TRUE(runDemo(folder, "highlight"));
        const std::string file = folder.file("storage/") + numberingFile;
        ASSERT_EQ(keptNumber(folder), 1002);
        if (testCase.text)
            std::ofstream(file, std::ios::trunc) << testCase.text;
        else
            std::filesystem::remove(file);

        ASSERT_TRUE(runDemo(folder, "mydata"));
        auto records = storedRecords(folder);
        EXPECT_EQ(records.size(), 4u);
        for (const char* saved : { "demo-1", "demo-2", "demo-3" })
            EXPECT_TRUE(recordOf(records, saved)) << saved;
        expectNumbersNotReused(folder, records);
    }
}

} // namespace
