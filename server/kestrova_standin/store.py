"""SQLite storage of everything the clients sent: every request, and the reports among them.

One connection shared by the request threads behind a lock; every write is committed at once so
a request or report is on disk before its answer goes out. Requests carry the installation they
belong to (the machine identifier the installer sends), so the whole conversation of one
installation can be read back in order.
"""

import json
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
CREATE TABLE IF NOT EXISTS requests (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  received REAL NOT NULL,      -- seconds since the epoch
  installation TEXT,           -- machine identifier of the installation, NULL if unknown
  installation_source TEXT,    -- how it was found: cookie, report, url or inferred
  method TEXT,
  target TEXT,
  path TEXT,
  version TEXT,
  attempt INTEGER NOT NULL,    -- the how-manieth request of this path since the last clear
  header_lines TEXT NOT NULL,  -- JSON list of the header lines in arrival order
  body BLOB,
  remote TEXT,
  fault TEXT,                  -- the scripted fault that answered, if one did
  status INTEGER,              -- the answer's status; NULL while answering or if none was sent
  body_bytes INTEGER,          -- body bytes sent
  finished REAL,               -- when the answer was complete or the connection broke
  error TEXT,                  -- why the answer broke off, if it did
  event_row INTEGER            -- events.id of the report this request carried
);
CREATE INDEX IF NOT EXISTS requests_by_path ON requests(path);
CREATE INDEX IF NOT EXISTS requests_by_installation ON requests(installation);
"""

EVENT_COLUMNS = ("id", "received", "event_id", "imei", "appver", "app_name", "data", "raw",
                 "json_valid", "error", "body", "cookie", "user_agent", "remote")
REQUEST_COLUMNS = ("id", "received", "installation", "installation_source", "method", "target",
                   "path", "version", "attempt", "header_lines", "body", "remote", "fault", "status",
                   "body_bytes", "finished", "error", "event_row")
# Set when the request arrives; the rest when its answer is done.
_ARRIVAL_COLUMNS = REQUEST_COLUMNS[1:12]
_OUTCOME_COLUMNS = ("fault", "status", "body_bytes", "finished", "error", "event_row")


class Store:
    def __init__(self, path=":memory:"):
        self._lock = threading.Lock()
        self._db = sqlite3.connect(path, check_same_thread=False)
        with self._lock:
            self._db.executescript(SCHEMA)
            self._db.commit()

    def _insert(self, table, columns, fields):
        names = [name for name in columns if name in fields]
        unknown = set(fields) - set(names)
        if unknown:
            raise KeyError("unknown columns: %s" % ", ".join(sorted(unknown)))
        sql = "INSERT INTO %s (%s) VALUES (%s)" % (table, ", ".join(names), ", ".join("?" * len(names)))
        cursor = self._db.execute(sql, [fields[name] for name in names])
        self._db.commit()
        return cursor.lastrowid

    def _select(self, sql, args, columns):
        with self._lock:
            rows = self._db.execute(sql, args).fetchall()
        return [dict(zip(columns, row)) for row in rows]

    # Reports.

    def add(self, **fields):
        """Stores one report; fields are columns of the events table except id. Returns the id."""
        with self._lock:
            return self._insert("events", EVENT_COLUMNS[1:], fields)

    def latest(self, limit=100, event_id=None, after=0):
        """The newest `limit` reports (optionally of one event id, newer than id `after`),
        returned oldest first as dicts."""
        sql = "SELECT %s FROM events WHERE id > ?" % ", ".join(EVENT_COLUMNS)
        args = [after]
        if event_id is not None:
            sql += " AND event_id = ?"
            args.append(event_id)
        sql += " ORDER BY id DESC LIMIT ?"
        args.append(limit)
        return list(reversed(self._select(sql, args, EVENT_COLUMNS)))

    def clear_events(self):
        with self._lock:
            self._db.execute("DELETE FROM events")
            self._db.commit()

    # Requests.

    def add_request(self, **fields):
        """Stores an arriving request (columns of _ARRIVAL_COLUMNS but attempt, which is counted
        here). Returns (id, attempt)."""
        with self._lock:
            (earlier,) = self._db.execute("SELECT COUNT(*) FROM requests WHERE path = ?",
                                          [fields.get("path")]).fetchone()
            fields = dict(fields, attempt=earlier + 1)
            return self._insert("requests", _ARRIVAL_COLUMNS, fields), earlier + 1

    def finish_request(self, row, **fields):
        """Adds to a stored request what became known while answering it (columns of
        _OUTCOME_COLUMNS, the installation and its source)."""
        names = [name for name in fields if name in _OUTCOME_COLUMNS + ("installation", "installation_source")]
        if len(names) != len(fields):
            raise KeyError("not outcome columns: %s" % ", ".join(sorted(set(fields) - set(names))))
        if not names:
            return
        sql = "UPDATE requests SET %s WHERE id = ?" % ", ".join("%s = ?" % name for name in names)
        with self._lock:
            self._db.execute(sql, [fields[name] for name in names] + [row])
            self._db.commit()

    def requests(self, limit=None, path=None, installation=None):
        """Stored requests oldest first: the last `limit` (optionally of one path or installation)."""
        sql = "SELECT %s FROM requests WHERE 1" % ", ".join(REQUEST_COLUMNS)
        args = []
        for column, value in (("path", path), ("installation", installation)):
            if value is not None:
                sql += " AND %s = ?" % column
                args.append(value)
        sql += " ORDER BY id DESC"
        if limit is not None:
            sql += " LIMIT ?"
            args.append(max(0, limit))
        rows = self._select(sql, args, REQUEST_COLUMNS)
        for row in rows:
            row["header_lines"] = json.loads(row["header_lines"])
        return list(reversed(rows))

    def attempts(self):
        """The number of stored requests per path."""
        with self._lock:
            return dict(self._db.execute("SELECT path, COUNT(*) FROM requests GROUP BY path"))

    def clear_requests(self):
        with self._lock:
            self._db.execute("DELETE FROM requests")
            self._db.commit()

    def last_installation(self):
        """The installation of the latest request whose installation was known, not inferred."""
        with self._lock:
            row = self._db.execute(
                "SELECT installation FROM requests WHERE installation IS NOT NULL"
                " AND installation_source != 'inferred' ORDER BY id DESC LIMIT 1").fetchone()
        return row[0] if row else None

    def installations(self):
        """One summary per installation, the most recently active first."""
        columns = ("installation", "requests", "first", "last", "reports")
        return self._select(
            "SELECT installation, COUNT(*), MIN(received), MAX(received), COUNT(event_row)"
            " FROM requests WHERE installation IS NOT NULL GROUP BY installation"
            " ORDER BY MAX(id) DESC", [], columns)

    def report(self, row):
        """One stored report by its id, None if there is none."""
        rows = self._select("SELECT %s FROM events WHERE id = ?" % ", ".join(EVENT_COLUMNS), [row],
                            EVENT_COLUMNS)
        return rows[0] if rows else None

    def close(self):
        with self._lock:
            self._db.close()
