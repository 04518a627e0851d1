-- Friends, blocks, direct messages and squads with their threads.

-- One link per pair of accounts: a request (accepted 0) from `requester`
-- to `addressee`, or a friendship (accepted 1). Each side keeps its own
-- favourite flag. The pair is unique whichever way the request went.
CREATE TABLE friend_links (
  id                 INTEGER PRIMARY KEY,
  requester_id       INTEGER NOT NULL REFERENCES accounts (id),
  addressee_id       INTEGER NOT NULL REFERENCES accounts (id),
  accepted           INTEGER NOT NULL DEFAULT 0,
  requester_favourite INTEGER NOT NULL DEFAULT 0,
  addressee_favourite INTEGER NOT NULL DEFAULT 0,
  created_at         INTEGER NOT NULL,
  CHECK (requester_id <> addressee_id)
);
CREATE UNIQUE INDEX friend_links_pair ON friend_links (min(requester_id, addressee_id), max(requester_id, addressee_id));
CREATE INDEX friend_links_requester ON friend_links (requester_id);
CREATE INDEX friend_links_addressee ON friend_links (addressee_id);

-- Players an account blocked.
CREATE TABLE blocks (
  id         INTEGER PRIMARY KEY,
  blocker_id INTEGER NOT NULL REFERENCES accounts (id),
  blocked_id INTEGER NOT NULL REFERENCES accounts (id),
  created_at INTEGER NOT NULL,
  UNIQUE (blocker_id, blocked_id)
);
CREATE INDEX blocks_blocked ON blocks (blocked_id);

-- Messages between two accounts; `seen` turns 1 once the recipient has
-- read the thread. Times are Unix seconds.
CREATE TABLE direct_messages (
  id        INTEGER PRIMARY KEY,
  from_id   INTEGER NOT NULL REFERENCES accounts (id),
  to_id     INTEGER NOT NULL REFERENCES accounts (id),
  body      TEXT    NOT NULL,
  sent_at   INTEGER NOT NULL,
  seen      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX direct_messages_pair ON direct_messages (min(from_id, to_id), max(from_id, to_id), id);
CREATE INDEX direct_messages_unseen ON direct_messages (to_id, from_id) WHERE seen = 0;

-- Squads of two or three players; `leader_id` manages it.
CREATE TABLE squads (
  id         INTEGER PRIMARY KEY,
  size       INTEGER NOT NULL CHECK (size IN (2, 3)),
  name       TEXT    NOT NULL,
  leader_id  INTEGER NOT NULL REFERENCES accounts (id),
  wins       INTEGER NOT NULL DEFAULT 0,
  losses     INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);

-- The members of a squad, in the order they joined; `read_up_to` is the
-- last message of its thread the member has seen.
CREATE TABLE squad_members (
  squad_id   INTEGER NOT NULL REFERENCES squads (id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  joined_at  INTEGER NOT NULL,
  seq        INTEGER NOT NULL,
  read_up_to INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (squad_id, account_id)
) WITHOUT ROWID;
CREATE INDEX squad_members_account ON squad_members (account_id);

CREATE TABLE squad_messages (
  id       INTEGER PRIMARY KEY,
  squad_id INTEGER NOT NULL REFERENCES squads (id) ON DELETE CASCADE,
  from_id  INTEGER NOT NULL REFERENCES accounts (id),
  body     TEXT    NOT NULL,
  sent_at  INTEGER NOT NULL
);
CREATE INDEX squad_messages_squad ON squad_messages (squad_id, id);
