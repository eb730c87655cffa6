-- Each reminder that has reached the user, so that none comes twice or never, whatever happens to the
-- planned-reminder file or the clock. The file is only a copy of the plan.
CREATE TABLE given_reminders (
  trial_id INTEGER NOT NULL REFERENCES trials(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  ends_on TEXT NOT NULL,
  at TEXT NOT NULL,
  PRIMARY KEY (trial_id, kind, ends_on, at)
) WITHOUT ROWID;
