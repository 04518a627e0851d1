-- The shop, the king and the banner. Each account keeps its king and its
-- banner as packed texts of the catalogues ('' for the default one) and the
-- ready-made king it wears ('' for none). Owned outfits and pieces are
-- owned items (kinds "skin", "king_piece" and "standard_piece").
ALTER TABLE accounts ADD COLUMN king TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN standard TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN equipped_skin TEXT NOT NULL DEFAULT '';

-- Packs bought, per account and offer (a pack in one rotation of the shop).
CREATE TABLE pack_purchases (
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  offer      TEXT    NOT NULL,
  rotation   INTEGER NOT NULL,
  bought     INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, offer)
) WITHOUT ROWID;
CREATE INDEX pack_purchases_rotation ON pack_purchases (rotation);

-- Trophies a ranked match paid each player.
ALTER TABLE match_seats ADD COLUMN trophy_gained INTEGER NOT NULL DEFAULT 0;
