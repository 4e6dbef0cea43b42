-- The empty library database "Trackinfo.mdb" that every new library starts as a copy of.
-- MP3_Library holds one row per track; LibraryState counts the changes of that table (its
-- triggers keep the count), so that the search cache files can tell whether they are current.
CREATE TABLE MP3_Library (
    ID             INTEGER PRIMARY KEY,
    strArtist      TEXT NOT NULL DEFAULT '',
    strAlbum       TEXT NOT NULL DEFAULT '',
    strTrack       TEXT NOT NULL DEFAULT '',
    strTitle       TEXT NOT NULL DEFAULT '',
    strTime        TEXT NOT NULL DEFAULT '',
    strYear        TEXT NOT NULL DEFAULT '',
    strGenre       TEXT NOT NULL DEFAULT '',
    strVA          TEXT NOT NULL DEFAULT '',
    strFolder      TEXT NOT NULL DEFAULT '',
    strFilename    TEXT NOT NULL DEFAULT '',
    strLastChanged TEXT NOT NULL DEFAULT '',
    strFilelength  TEXT NOT NULL DEFAULT ''
);
CREATE TABLE LibraryState (Changes INTEGER NOT NULL);
INSERT INTO LibraryState (Changes) VALUES (0);
CREATE TRIGGER MP3_Library_Added AFTER INSERT ON MP3_Library BEGIN UPDATE LibraryState SET Changes = Changes + 1; END;
CREATE TRIGGER MP3_Library_Changed AFTER UPDATE ON MP3_Library BEGIN UPDATE LibraryState SET Changes = Changes + 1; END;
CREATE TRIGGER MP3_Library_Removed AFTER DELETE ON MP3_Library BEGIN UPDATE LibraryState SET Changes = Changes + 1; END;
