-- The online ranking's table, one row per uploaded profile. Run in the ranking database.
--
-- Mark:     always a single blank; kept because every row is written with it.
-- Name:     the profile's name as bytes (a name may hold any byte); binary, so that names are
--           matched byte for byte and case is kept apart, as the program matches its own profiles.
-- Name_num: tells apart the players who share a name: 1, 2, ...; the key on (Name, Name_num) keeps
--           two uploads from taking the same number.
-- Diff:     the best difficulty reached (0-based).
-- Score:    the profile's score.
CREATE TABLE IF NOT EXISTS Profiles (
    Mark CHAR(1) NOT NULL DEFAULT ' ',
    Name VARBINARY(255) NOT NULL,
    Name_num INT NOT NULL,
    Diff INT NOT NULL DEFAULT 0,
    Score INT NOT NULL DEFAULT 0,
    UNIQUE KEY NameAndNumber (Name, Name_num),
    KEY ByScore (Score)
) ENGINE = InnoDB;
