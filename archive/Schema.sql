-- The archive's layout 3 (PRAGMA user_version = 3), created in one
-- transaction on an empty database. Readable with plain sqlite3.

-- Every log once, by the SHA-256 of its bytes. path: where it was read, as
-- an absolute path; given_path: the path as it was given (null for a log
-- archived before layout 3, whose path is as given). bytes: its size (null
-- for a log archived by layout 1). head_digest and block_digests tell a log
-- that is the start of another: the first 8 bytes of the SHA-256 of its
-- first 4,096 bytes, and of its first 4,096 × (i + 1) bytes for each whole
-- block i, one after another (null for a log archived before layout 3).
-- log_text: the log as decoded from a recording, whose path names the
-- recording; null for a log read as text.
CREATE TABLE logs (
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL,
  sha256 TEXT NOT NULL UNIQUE,
  frames INTEGER NOT NULL,
  outcome TEXT NOT NULL CHECK (outcome IN ('complete', 'truncated')),
  good_values INTEGER NOT NULL,
  bad_values INTEGER NOT NULL,
  added TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
  first_stamp INTEGER,
  last_stamp INTEGER,
  bytes INTEGER,
  given_path TEXT,
  head_digest BLOB,
  block_digests BLOB,
  log_text TEXT
);
CREATE INDEX logs_by_path ON logs (path);
CREATE INDEX logs_by_first_stamp ON logs (first_stamp);
CREATE INDEX logs_by_head_digest ON logs (head_digest);

-- Each frame's stamp as Unix seconds (UTC), null when the header holds no
-- valid date and time; date and time keep the header's texts only then.
-- d60..d69: the status words that came in the frame, as received.
CREATE TABLE frames (
  log_id INTEGER NOT NULL REFERENCES logs (id) ON DELETE CASCADE,
  frame INTEGER NOT NULL,
  stamp INTEGER,
  date TEXT,
  time TEXT,
  d60 TEXT, d61 TEXT, d62 TEXT, d63 TEXT, d64 TEXT,
  d65 TEXT, d66 TEXT, d67 TEXT, d68 TEXT, d69 TEXT,
  PRIMARY KEY (log_id, frame)
) WITHOUT ROWID;
CREATE INDEX frames_by_stamp ON frames (stamp);

-- One row per log and analog channel with at least one value, under the
-- key 64 * log_id + channel: a log's readings are one range of keys, and
-- one channel's of a log a single key. Frame f's reading is at bytes 2f and
-- 2f+1: the UTF-8 form of code point 128 + reading, or of 2047 where the
-- frame has no value. A log upgraded from layout 1, which kept
-- values only, has one of the readings that give each value.
CREATE TABLE readings (
  key INTEGER PRIMARY KEY,
  log_id INTEGER NOT NULL REFERENCES logs (id) ON DELETE CASCADE,
  channel INTEGER NOT NULL,
  readings BLOB NOT NULL,
  CHECK (channel BETWEEN 0 AND 59 AND key = 64 * log_id + channel)
);
-- No index leads with the channel: it would take a leaf page at each of the
-- 60 channels into every log's transaction (most of what a log writes). A
-- channel over many logs goes through each log's key.

-- The analog channels 0..59, for the samples view to make each key from.
CREATE TABLE channels (channel INTEGER PRIMARY KEY);
WITH RECURSIVE next (channel) AS (SELECT 0 UNION ALL SELECT channel + 1 FROM next WHERE channel < 59)
INSERT INTO channels (channel) SELECT channel FROM next;

-- The value of every channel and reading, as orbilog-decode writes it;
-- code = 64 * reading + channel, the key the samples view looks it up by.
CREATE TABLE calibration (
  code INTEGER PRIMARY KEY,
  channel INTEGER NOT NULL,
  reading INTEGER NOT NULL,
  value REAL NOT NULL
);

-- One row per value; a missing value has no calibration row. Each frame's
-- reading of a channel is found by the key 64 * log_id + channel. Every
-- frame has its log: the outer join to logs gives the same rows, and lets
-- SQLite leave logs out of a query that does not ask for the path.
CREATE VIEW samples AS
SELECT f.log_id AS log_id, l.path AS path, f.frame AS frame,
       coalesce(f.date, strftime('%d.%m.%Y', f.stamp, 'unixepoch')) AS date,
       coalesce(f.time, strftime('%H:%M:%S', f.stamp, 'unixepoch')) AS time,
       f.stamp AS stamp, ch.channel AS channel, c.value AS value
FROM frames AS f
JOIN channels AS ch
JOIN readings AS r ON r.key = 64 * f.log_id + ch.channel
JOIN calibration AS c ON c.code = 64 * (unicode(substr(r.readings, 2 * f.frame + 1, 2)) - 128) + ch.channel
LEFT JOIN logs AS l ON l.id = f.log_id;

-- The planner's picture of a grown archive (1,000 passes), so that a time
-- range goes through frames_by_stamp from the first log on.
ANALYZE sqlite_schema;
DELETE FROM sqlite_stat1;
INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES
  ('logs', 'logs_by_path', '1000 2'),
  ('logs', 'logs_by_first_stamp', '1000 1'),
  ('logs', 'logs_by_head_digest', '1000 1'),
  ('logs', 'sqlite_autoindex_logs_1', '1000 1'),
  ('frames', 'frames', '501000 501 1'),
  ('frames', 'frames_by_stamp', '501000 2'),
  ('readings', NULL, '60000'),
  ('channels', NULL, '60'),
  ('calibration', NULL, '60000');
