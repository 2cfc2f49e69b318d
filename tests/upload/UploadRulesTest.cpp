// The upload's rules without a server: archive file names and the outbox's order, the sent-list on
// disk, the settings checks and the back-off.
#include <gtest/gtest.h>

#include <fstream>

#include "TestFiles.h"
#include "upload/ArchiveFiles.h"
#include "upload/SentList.h"
#include "upload/UploadConfig.h"
#include "upload/UploadTiming.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class UploadFiles : public ::testing::Test {
protected:
    const TempFolder m_home;
    const fs::path m_folder = m_home.Path();
};

}  // namespace

TEST(ArchiveFileNames, GiveTheHourKeyAndStartOfArchiveFilesOnly) {
    const auto hour =
        ReadArchiveFileName("NO0042R.20261231230000.20270101001000.nephelometer.pm10.1h.lev0.nas");
    ASSERT_TRUE(hour);
    EXPECT_EQ(hour->hourKey, "NO0042R.20261231230000");
    EXPECT_EQ(hour->start, 1798758000);  // 2026-12-31 23:00 UTC
    for (const char* other : {".NO0042R.20261231230000.x.nas", "NO0042R.20261231230000.x.nas.tmp",
                              "NO0042R.nas", "NO0042R.20261331230000.x.nas", "NO0042R.20250229000000.x.nas",
                              "NO0042R.2026123123000.x.nas", "NO-42.20261231230000.x.nas"})
        EXPECT_FALSE(ReadArchiveFileName(other)) << other;
}

TEST_F(UploadFiles, TheOutboxIsListedByStartTimeNotByName) {
    for (const char* name :
         {"B.20261206090000.x.nas", "A.20261206100000.x.nas", "A.20261206080000.x.nas", "A.tmp"})
        WriteText(m_folder / name, "x");
    fs::create_directory(m_folder / "C.20261206070000.x.nas");
    std::string error;
    std::vector<std::string> names;
    for (const PendingFile& file : ListOutbox(m_folder, error)) names.push_back(file.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.20261206080000.x.nas", "B.20261206090000.x.nas",
                                               "A.20261206100000.x.nas"}));
    EXPECT_TRUE(ListOutbox(m_folder / "not yet made", error).empty());
    EXPECT_EQ(error, "");
}

TEST_F(UploadFiles, TheSentListOutlivesTheProgramAndSkipsALineCutByACrash) {
    const fs::path file = m_folder / "state" / "upload-sent.list";
    std::string error;
    ASSERT_TRUE(CSentList(file).Record("XX0001R.20261206100000.r.nas", error)) << error;
    std::ofstream(file, std::ios::app) << "XX0001R.2026120611";  // a write cut by a power failure
    CSentList sent(file);
    EXPECT_TRUE(sent.Contains("XX0001R.20261206100000.r.nas"));
    EXPECT_TRUE(sent.WasHourSent("XX0001R.20261206100000"));
    EXPECT_FALSE(sent.WasHourSent("XX0001R.20261206110000"));
    ASSERT_TRUE(sent.Record("XX0001R.20261206110000.r.nas", error)) << error;
    EXPECT_TRUE(CSentList(file).WasHourSent("XX0001R.20261206110000"));

    CSentList unwritable(file / "not a folder");
    EXPECT_FALSE(unwritable.Record("XX0001R.20261206120000.r.nas", error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
}

TEST(UploadSettings, UrlsAndFingerprintsAreCheckedWithoutRepeatingSecrets) {
    std::string problem;
    const auto target = ParseSftpUrl("sftp://station@archive.example.org:2222/in%20box/", problem);
    ASSERT_TRUE(target) << problem;
    EXPECT_EQ(target->folder, "/in box/");
    EXPECT_EQ(target->shown, "sftp://archive.example.org:2222/in%20box/");
    for (const char* bad :
         {"ftp://station@archive.example.org/in/", "sftp://archive.example.org/in/",
          "sftp://station:hunter2@archive.example.org/in/", "sftp://station@archive.example.org/in"}) {
        problem.clear();
        EXPECT_FALSE(ParseSftpUrl(bad, problem)) << bad;
        EXPECT_NE(problem, "");
        EXPECT_EQ(problem.find("hunter2"), std::string::npos);
    }
    const std::string digest = "2OSUfkOaLK5GRfVrXpM60c70YJO8j8pULcM/zj0H6T0";
    EXPECT_EQ(FingerprintDigest("SHA256:" + digest), digest);
    for (const std::string& bad :
         {digest, "MD5:" + digest, "SHA256:" + digest.substr(1), "SHA256:" + digest + "A"})
        EXPECT_EQ(FingerprintDigest(bad), "") << bad;
}

TEST_F(UploadFiles, APrivateKeyFileOpenToOthersIsRefusedWithTheRemedy) {
    const fs::path key = m_folder / "id_ed25519";
    WriteText(key, "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(PrivateKeyProblem(key), "");
    for (const fs::perms open : {fs::perms::group_read, fs::perms::others_read}) {
        fs::permissions(key, fs::perms::owner_read | open);
        EXPECT_NE(PrivateKeyProblem(key).find("chmod 600 " + key.string()), std::string::npos);
    }
    EXPECT_NE(PrivateKeyProblem(m_folder / "missing"), "");
}

TEST(UploadBackOff, DoublesUpToTenMinutesAndHoldsThereForever) {
    const UploadTiming timing;
    const std::pair<int, std::chrono::seconds> delays[] = {{1, 10s}, {6, 320s}, {7, 10min}, {1000000, 10min}};
    for (const auto& [failures, delay] : delays) EXPECT_EQ(RetryDelay(timing, failures), delay) << failures;
}
