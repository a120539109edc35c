"""SQLite storage of the received event reports.

One connection shared by the request threads behind a lock; every insert is committed at once so
a report is on disk before its answer goes out.
"""

import sqlite3
import threading

SCHEMA = """
CREATE TABLE IF NOT EXISTS events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  received TEXT NOT NULL,      -- UTC, ISO 8601 with milliseconds
  event_id TEXT,
  imei TEXT,
  appver TEXT,
  app_name TEXT,
  data TEXT,                   -- the data object as JSON text (NULL when absent)
  raw TEXT,                    -- the decoded report text, kept even when it is not valid JSON
  json_valid INTEGER NOT NULL,
  error TEXT,                  -- why the report could not be decoded or parsed, if it could not
  body TEXT,                   -- the request body as received
  cookie TEXT,                 -- every Cookie line of the request, joined by line feeds
  user_agent TEXT,             -- every User-Agent line, joined the same way
  remote TEXT
);
CREATE INDEX IF NOT EXISTS events_by_event_id ON events(event_id);
"""

COLUMNS = ("id", "received", "event_id", "imei", "appver", "app_name", "data", "raw", "json_valid",
           "error", "body", "cookie", "user_agent", "remote")


class EventStore:
    def __init__(self, path=":memory:"):
        self._lock = threading.Lock()
        self._db = sqlite3.connect(path, check_same_thread=False)
        with self._lock:
            self._db.executescript(SCHEMA)
            self._db.commit()

    def add(self, **fields):
        """Stores one report; fields are columns of the events table except id. Returns the id."""
        names = [name for name in COLUMNS[1:] if name in fields]
        unknown = set(fields) - set(names)
        if unknown:
            raise KeyError("unknown columns: %s" % ", ".join(sorted(unknown)))
        sql = "INSERT INTO events (%s) VALUES (%s)" % (", ".join(names), ", ".join("?" * len(names)))
        with self._lock:
            cursor = self._db.execute(sql, [fields[name] for name in names])
            self._db.commit()
            return cursor.lastrowid

    def latest(self, limit=100, event_id=None, after=0):
        """The newest `limit` reports (optionally of one event id, newer than id `after`),
        returned oldest first as dicts."""
        sql = "SELECT %s FROM events WHERE id > ?" % ", ".join(COLUMNS)
        args = [after]
        if event_id is not None:
            sql += " AND event_id = ?"
            args.append(event_id)
        sql += " ORDER BY id DESC LIMIT ?"
        args.append(limit)
        with self._lock:
            rows = self._db.execute(sql, args).fetchall()
        return [dict(zip(COLUMNS, row)) for row in reversed(rows)]

    def clear(self):
        with self._lock:
            self._db.execute("DELETE FROM events")
            self._db.commit()

    def close(self):
        with self._lock:
            self._db.close()
