-- An account's links are read from these two indexes alone, without
-- visiting the table: each side's links lie next to each other, requests
-- before friendships, with every column a list shows.
DROP INDEX friend_links_requester;
DROP INDEX friend_links_addressee;
CREATE INDEX friend_links_requester
  ON friend_links (requester_id, accepted, addressee_id, requester_favourite, addressee_favourite, created_at);
CREATE INDEX friend_links_addressee
  ON friend_links (addressee_id, accepted, requester_id, requester_favourite, addressee_favourite, created_at);
