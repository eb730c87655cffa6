CREATE TABLE trials (
  id INTEGER PRIMARY KEY,
  service TEXT NOT NULL,
  account_hint TEXT,
  source TEXT NOT NULL,
  source_message_id TEXT,
  subject TEXT,
  started_on TEXT,
  ends_on TEXT,
  ends_time TEXT,
  price_minor INTEGER,
  currency TEXT,
  billing_period TEXT NOT NULL,
  status TEXT NOT NULL,
  cancel_url TEXT,
  notes TEXT NOT NULL DEFAULT '',
  confidence REAL NOT NULL DEFAULT 1,
  warn_days INTEGER,
  snoozed_until TEXT,
  closed_on TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX trials_status ON trials(status, ends_on);

CREATE TABLE sources (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL,
  display_name TEXT NOT NULL,
  account TEXT NOT NULL DEFAULT '',
  config TEXT NOT NULL DEFAULT '{}',
  cursor TEXT,
  state TEXT NOT NULL,
  last_scan_at TEXT,
  last_error TEXT,
  UNIQUE (kind, account)
);

CREATE TABLE events (
  id INTEGER PRIMARY KEY,
  trial_id INTEGER REFERENCES trials(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  at TEXT NOT NULL,
  payload TEXT NOT NULL DEFAULT '{}'
);
CREATE INDEX events_trial ON events(trial_id, at);

CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
