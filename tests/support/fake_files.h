#pragma once
// An in-memory file system for tests: named files that a test can change at
// any time (an open file sees the change, as with a disk swapped in the
// drive), failures injected into chosen operations, and a count and log of
// every call.
//
//   FakeFiles files;
//   files.setNumberedBank(150);              // A:NUMMAX and A:PREGUNTA
//   files.failReadRecord("A:PREGUNTA", 7);   // the next read of record 7 fails
//   TestGame t(&files);

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "questions/data_files.h"

namespace qr::testing {

// One question as the bank stores it: code page 437 bytes, "Ñ" written "@".
struct FakeQuestion {
    char flag = '0';
    std::string question;
    std::string answer;
};

// A 102-byte record: the flag, a blank, the question padded to 80 and the
// answer padded to 20 (longer texts are cut, so tests can build odd records).
inline std::string fakeRecord(char flag, std::string_view question, std::string_view answer) {
    std::string record(kRecordSize, ' ');
    record[0] = flag;
    record.replace(2, std::min(question.size(), kQuestionFieldSize - 2),
                   question.substr(0, kQuestionFieldSize - 2));
    record.replace(kQuestionFieldSize, std::min(answer.size(), kAnswerFieldSize),
                   answer.substr(0, kAnswerFieldSize));
    return record;
}

class FakeFiles : public FileSystem {
  public:
    // --- Files -------------------------------------------------------------

    void setFile(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }
    void removeFile(const std::string& name) { files_.erase(name); }
    bool hasFile(const std::string& name) const { return files_.count(name) != 0; }
    // Throws when there is no such file.
    std::string& contents(const std::string& name) { return files_.at(name); }

    // NUMMAX holding the number of questions and PREGUNTA their records.
    void setBank(const std::vector<FakeQuestion>& questions, const std::string& prefix = "A:") {
        std::string records;
        for (const FakeQuestion& q : questions) {
            records += fakeRecord(q.flag, q.question, q.answer);
        }
        setFile(prefix + "NUMMAX", std::to_string(questions.size()) + "\r\n");
        setFile(prefix + "PREGUNTA", std::move(records));
    }
    // A bank of count questions whose record n is numberedQuestion(n) with
    // numberedAnswer(n), so a test can tell from a pool entry which record
    // it came from (see recordOf).
    void setNumberedBank(int count, const std::string& prefix = "A:") {
        std::vector<FakeQuestion> questions;
        for (int n = 1; n <= count; ++n) {
            questions.push_back({'0', numberedQuestion(n), numberedAnswer(n)});
        }
        setBank(questions, prefix);
    }
    static std::string numberedQuestion(int n) { return "PREGUNTA " + std::to_string(n) + "?"; }
    static std::string numberedAnswer(int n) { return "R" + std::to_string(n); }
    // The record number of a loaded question of the numbered bank ("0 PREGUNTA 17?"
    // gives 17), or 0 for anything else.
    static int recordOf(const std::string& poolEntry) {
        const std::string lead = "0 PREGUNTA ";
        if (poolEntry.rfind(lead, 0) != 0) {
            return 0;
        }
        return std::atoi(poolEntry.c_str() + lead.size());
    }

    // --- Failures: the next `times` calls of the operation fail -------------

    void failOpen(const std::string& name, int times = 1) { openFailures_[name] += times; }
    void failReadNumber(const std::string& name, int times = 1) { numberFailures_[name] += times; }
    void failReadOthers(const std::string& name, int times = 1) { othersFailures_[name] += times; }
    // record 0 stands for any record.
    void failReadRecord(const std::string& name, long record, int times = 1) {
        recordFailures_[{name, record}] += times;
    }

    // --- Counts and log -------------------------------------------------------

    // Calls made, failed ones included.
    int opens(const std::string& name) const { return count(opens_, name); }
    int numberReads(const std::string& name) const { return count(numberReads_, name); }
    int othersReads(const std::string& name) const { return count(othersReads_, name); }
    int recordReads(const std::string& name) const { return count(recordReads_, name); }
    // Handles of the file not yet closed.
    int openNow(const std::string& name) const { return count(openNow_, name); }
    // The record numbers successfully read from the file, in order.
    std::vector<long> recordsRead(const std::string& name) const {
        auto found = recordsRead_.find(name);
        return found == recordsRead_.end() ? std::vector<long>{} : found->second;
    }
    // Every call in order: "open A:NUMMAX", "number A:NUMMAX", "close A:NUMMAX",
    // "record A:PREGUNTA 17", "others A:OTRAS", with " failed" after a call
    // that failed.
    std::vector<std::string> log;

    std::unique_ptr<DataFile> open(const std::string& name) override {
        ++opens_[name];
        if (takeFailure(openFailures_, name) || !hasFile(name)) {
            log.push_back("open " + name + " failed");
            return nullptr;
        }
        log.push_back("open " + name);
        ++openNow_[name];
        return std::make_unique<File>(*this, name);
    }

  private:
    class File : public DataFile {
      public:
        File(FakeFiles& files, std::string name) : files_(files), name_(std::move(name)) {}
        ~File() override {
            --files_.openNow_[name_];
            files_.log.push_back("close " + name_);
        }

        std::optional<long> readNumber() override {
            ++files_.numberReads_[name_];
            std::optional<long> number;
            if (!files_.takeFailure(files_.numberFailures_, name_) && files_.hasFile(name_)) {
                number = leadingNumber(files_.files_[name_]);
            }
            files_.log.push_back("number " + name_ + (number ? "" : " failed"));
            return number;
        }

        std::optional<QuestionRecord> readRecord(long n) override {
            ++files_.recordReads_[name_];
            std::optional<QuestionRecord> record;
            const bool failed = files_.takeFailure(files_.recordFailures_, {name_, n}) ||
                                files_.takeFailure(files_.recordFailures_, {name_, 0});
            if (!failed && files_.hasFile(name_) && n >= 1) {
                const std::string& bytes = files_.files_[name_];
                const auto offset = static_cast<std::size_t>(n - 1) * kRecordSize;
                if (offset + kRecordSize <= bytes.size()) {
                    record.emplace();
                    for (std::size_t i = 0; i < kRecordSize; ++i) {
                        (*record)[i] = static_cast<std::uint8_t>(bytes[offset + i]);
                    }
                    files_.recordsRead_[name_].push_back(n);
                }
            }
            files_.log.push_back("record " + name_ + " " + std::to_string(n) +
                                 (record ? "" : " failed"));
            return record;
        }

        std::optional<OtherForms> readOthers() override {
            ++files_.othersReads_[name_];
            std::optional<OtherForms> forms;
            if (!files_.takeFailure(files_.othersFailures_, name_) && files_.hasFile(name_)) {
                forms = parseOthers(files_.files_[name_]).forms;
            }
            files_.log.push_back("others " + name_ + (forms ? "" : " failed"));
            return forms;
        }

      private:
        FakeFiles& files_;
        std::string name_;
    };

    template <class Key>
    static bool takeFailure(std::map<Key, int>& failures, const Key& key) {
        auto found = failures.find(key);
        if (found == failures.end() || found->second <= 0) {
            return false;
        }
        --found->second;
        return true;
    }
    static int count(const std::map<std::string, int>& counts, const std::string& name) {
        auto found = counts.find(name);
        return found == counts.end() ? 0 : found->second;
    }

    std::map<std::string, std::string> files_;
    std::map<std::string, int> openFailures_, numberFailures_, othersFailures_;
    std::map<std::pair<std::string, long>, int> recordFailures_;
    std::map<std::string, int> opens_, numberReads_, othersReads_, recordReads_, openNow_;
    std::map<std::string, std::vector<long>> recordsRead_;
};

}  // namespace qr::testing
