-- The first schema of the backend store. The program runs each migration in
-- a transaction of its own and then raises PRAGMA user_version to the
-- migration's number, so a migration must not open or end a transaction.
-- Times are Unix seconds; flags are 0 or 1.

-- Accounts. Pseudos are unique without regard to (ASCII) case; e-mails are
-- unique among the accounts that have one (guest accounts have none).
CREATE TABLE accounts (
  id            INTEGER PRIMARY KEY,
  pseudo        TEXT    NOT NULL COLLATE NOCASE,
  email         TEXT    NOT NULL DEFAULT '',
  password_hash TEXT    NOT NULL DEFAULT '',
  verified      INTEGER NOT NULL DEFAULT 0,
  express       INTEGER NOT NULL DEFAULT 1,
  gold          INTEGER NOT NULL DEFAULT 0,
  gems          INTEGER NOT NULL DEFAULT 0,
  trophy        INTEGER NOT NULL DEFAULT 0,
  xp            INTEGER NOT NULL DEFAULT 0,
  hero          TEXT    NOT NULL DEFAULT '',
  bio           TEXT    NOT NULL DEFAULT '',
  friend_code   TEXT    NOT NULL DEFAULT '',
  season_recap  TEXT,   -- JSON of the recap still to show; NULL when none
  created_at    INTEGER NOT NULL
);
CREATE UNIQUE INDEX accounts_pseudo ON accounts (pseudo COLLATE NOCASE);
CREATE UNIQUE INDEX accounts_email ON accounts (email) WHERE email <> '';

-- Log-in sessions, by the SHA-256 of the session token (hex).
CREATE TABLE sessions (
  token_hash   TEXT    PRIMARY KEY,
  account_id   INTEGER NOT NULL REFERENCES accounts (id),
  created_at   INTEGER NOT NULL,
  last_used_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_account ON sessions (account_id);

-- One-time links sent by mail ("verify", "reset"), by the hash of the token.
CREATE TABLE mail_tokens (
  token_hash TEXT    PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  kind       TEXT    NOT NULL,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;

-- Proof-of-work challenges handed out and not yet answered.
CREATE TABLE pow_challenges (
  token      TEXT    PRIMARY KEY,
  challenge  TEXT    NOT NULL,
  bits       INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX pow_challenges_expiry ON pow_challenges (expires_at);

-- Owned items by kind; the id grows with each purchase and gives the order
-- bought. An item is owned at most once.
CREATE TABLE owned_items (
  id         INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  kind       TEXT    NOT NULL,
  item       TEXT    NOT NULL,
  UNIQUE (account_id, kind, item)
);

-- A player's standing per mode.
CREATE TABLE ratings (
  account_id     INTEGER NOT NULL REFERENCES accounts (id),
  mode           TEXT    NOT NULL,
  rating         INTEGER NOT NULL DEFAULT 0,
  games_played   INTEGER NOT NULL DEFAULT 0,
  wins           INTEGER NOT NULL DEFAULT 0,
  losses         INTEGER NOT NULL DEFAULT 0,
  placement_left INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, mode)
) WITHOUT ROWID;
CREATE INDEX ratings_ladder ON ratings (mode, rating DESC, games_played DESC);

-- Matches the service started.
CREATE TABLE matches (
  id          INTEGER PRIMARY KEY,
  mode        TEXT    NOT NULL,
  map         TEXT    NOT NULL DEFAULT '',
  ranked      INTEGER NOT NULL DEFAULT 0,
  training    INTEGER NOT NULL DEFAULT 0,
  status      TEXT    NOT NULL,
  port        INTEGER NOT NULL DEFAULT 0,
  secret_hash TEXT    NOT NULL DEFAULT '',
  created_at  INTEGER NOT NULL,
  ended_at    INTEGER NOT NULL DEFAULT 0,
  winner_team INTEGER NOT NULL DEFAULT -1,
  duration_s  REAL    NOT NULL DEFAULT 0,
  reason      TEXT    NOT NULL DEFAULT ''
);
CREATE INDEX matches_status ON matches (status);

-- The seats of a match: a player (account_id set) or a bot (account_id NULL).
CREATE TABLE match_seats (
  match_id      INTEGER NOT NULL REFERENCES matches (id),
  slot          INTEGER NOT NULL,
  team          INTEGER NOT NULL,
  account_id    INTEGER REFERENCES accounts (id),
  bot           TEXT    NOT NULL DEFAULT '',
  pseudo        TEXT    NOT NULL DEFAULT '',
  hero          TEXT    NOT NULL DEFAULT '',
  join_token    TEXT    NOT NULL DEFAULT '',
  result        TEXT    NOT NULL DEFAULT '',
  rating_before INTEGER NOT NULL DEFAULT 0,
  rating_after  INTEGER NOT NULL DEFAULT 0,
  xp_gained     INTEGER NOT NULL DEFAULT 0,
  gold_gained   INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (match_id, slot)
) WITHOUT ROWID;
CREATE INDEX match_seats_account ON match_seats (account_id);
