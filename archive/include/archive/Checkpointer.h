#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "archive/Sqlite.h"

namespace orbilog::archive {

// Copies the write-ahead log back into the archive on a connection and a
// thread of its own, so that the writer does not wait for the disk at each
// checkpoint: it goes on adding logs while the last ones are synced. Past a
// bound the writer checkpoints by itself as well, waiting for the second
// thread's checkpoint to end first, so that the log starts over instead of
// growing without end. Without a second connection the writer keeps
// SQLite's own checkpoints. At the end the log is cut back to nothing,
// waiting a while for a reader that holds a log grown past the bound.
class Checkpointer {
public:
    Checkpointer(const std::string& path, sqlite3* writer);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

private:
    // SQLite's hook after each commit, with the pages now in the log.
    static int Committed(void* self, sqlite3* db, const char* schema, int pages);
    void Run();

    std::string path_;
    sqlite3* writer_;
    Database own_;
    std::mutex checkpointing_;  // one checkpoint of this process at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the rest is in place
};

}  // namespace orbilog::archive
