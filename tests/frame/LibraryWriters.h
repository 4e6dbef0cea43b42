#pragma once
// The roads that write a library's track files, its rows or files for it, each run through the
// main window as a user runs it, on a library of three tracks (Music/in/t1..t3.mp3) opened
// through Library > Open. A road first makes ready what its command needs (its rows selected,
// its window open on the track with the values typed, its answers queued) and then acts; a test
// may step in between (beforeAct).
#include "StartedBase.h"

#include "library/LibraryRow.h"
#include "platform/InputBox.h"
#include "ripping/frmRipper.h"
#include "support/CueImages.h"
#include "support/LibraryFixtures.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>

namespace songdeck::test {

enum class Writer {
    RenameAll,
    RelocateAll,
    RemoveSelection,
    EraseSelection,
    CopySelection,
    ImportTrack,
    ImportFolder,
    Refresh,
    QuickRetag,
    TagSelection,
    AlbumWrite,
    TagPanelWrite,
    Tag1PanelWrite,
    FilenameTagWrite,
    FilenameTagFolderWrite,  // a library track taken from its folder, not from the list
    RipToLibrary,
};

class LibraryWriters : public StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        platform::InputScript::Start();
    }
    void TearDown() override
    {
        platform::InputScript::Stop();
        StartedBase::TearDown();
    }
    void openLibrary()
    {
        start();
        root = home.path() + "/Music";
        for (int i = 1; i <= 3; ++i)
            WriteTrack(QString("%1/in/t%2.mp3").arg(root).arg(i),
                       Song("Artist One", "First", QString::number(i), QString("Song %1").arg(i)));
        platform::DialogScript::QueueAnswer({root});
        base->MenuItem("mnu_Library_Open")->trigger();
        ASSERT_EQ(ctx->Library.List().Count(), 3);
        platform::MessageScript::Stop();
        platform::MessageScript::Start();
    }
    void trigger(const char* item)
    {
        base->UpdateMenuStates();
        base->MenuItem(QString::fromLatin1(item))->trigger();
    }
    void selectAll()
    {
        ctx->Library.SelectRow(0);
        base->MP3_List->selectAll();
    }
    // The folder Copy Selection copies into.
    QString copyTarget() const { return home.path() + "/Stick"; }

    // Runs the road; beforeAct, when given, once all is ready for the act that writes.
    void run(Writer writer, const std::function<void()>& beforeAct = {})
    {
        frame::Base& w = *base;
        const auto act = [&](const std::function<void()>& work) {
            if (beforeAct)
                beforeAct();
            work();
        };
        // The roads that are one menu command, on the rows it is given.
        enum class Rows { AsTheyAre, First, Every };
        const struct {
            Writer writer;
            const char* item;
            Rows rows;
        } menus[] = {
            {Writer::RenameAll, "mnu_Library_Rename_All", Rows::First},
            {Writer::RelocateAll, "mnu_Library_Relocate_All", Rows::First},
            {Writer::RemoveSelection, "mnu_Remove_Selection", Rows::Every},
            {Writer::EraseSelection, "mnu_Erase_Selection", Rows::Every},
            {Writer::CopySelection, "mnu_Copy_Selection", Rows::Every},
            {Writer::ImportTrack, "mnu_Import_Track", Rows::AsTheyAre},
            {Writer::ImportFolder, "mnu_Import_Folder", Rows::AsTheyAre},
            {Writer::Refresh, "mnu_Library_Refresh", Rows::First},
            {Writer::QuickRetag, "mnu_Tag_QRetag_All", Rows::First},
            {Writer::TagSelection, "mnu_Tag_Selection_Artist", Rows::Every},
        };
        // What such a command asks for or works on beyond the library's tracks.
        switch (writer) {
        case Writer::CopySelection:
            QDir().mkpath(copyTarget());
            platform::DialogScript::QueueAnswer({copyTarget()});
            break;
        case Writer::ImportTrack:
            platform::DialogScript::QueueAnswer(
                {WriteTrack(home.path() + "/Incoming/new.mp3", Song("Solo", "Debut", "1", "New"))});
            break;
        case Writer::ImportFolder:
            WriteTrack(home.path() + "/Incoming/new.mp3", Song("Solo", "Debut", "1", "New"));
            platform::DialogScript::QueueAnswer({home.path() + "/Incoming"});
            break;
        case Writer::Refresh:
            // A changed file to read again and a new one to add.
            WriteTrack(root + "/in/t2.mp3", Song("Artist One", "First", "2", "Song Two Again"));
            WriteTrack(root + "/in/t4.mp3", Song("Artist One", "First", "4", "Song 4"));
            break;
        case Writer::TagSelection:
            platform::InputScript::QueueAnswer("Selected Artist");
            break;
        default:
            break;
        }
        for (const auto& menu : menus) {
            if (menu.writer != writer)
                continue;
            if (menu.rows == Rows::First)
                ctx->Library.SelectRow(0);
            else if (menu.rows == Rows::Every)
                selectAll();
            act([&] { trigger(menu.item); });
            return;
        }
        switch (writer) {
        case Writer::AlbumWrite:
            // The dialog is open when beforeAct runs: its OK comes after.
            selectAll();
            QTimer::singleShot(0, base.get(), [this, beforeAct] {
                tagedit::SuperTagging* album = base->SuperTaggingWindow();
                album->TextAlbum->setText("Album Written");
                if (beforeAct)
                    beforeAct();
                album->CommandOK->click();
            });
            w.cmdAlbumTag_Click();
            break;
        case Writer::TagPanelWrite:
        case Writer::Tag1PanelWrite: {
            const bool v2 = writer == Writer::TagPanelWrite;
            ctx->Library.SelectRow(0);
            w.MP3_List_Click();
            (v2 ? w.Tag2_Text_Artist : w.Tag1_Text_Title)->setText(v2 ? "New Artist" : "New Title");
            act([&] { (v2 ? w.Command_Write_Tag2 : w.Command_Write_Tag1)->click(); });
            break;
        }
        case Writer::FilenameTagWrite: {
            trigger("mnu_Extra_Filename_Tag");
            ctx->Library.SelectRow(0);
            w.MP3_List_Click();
            tagedit::FtFields fields;
            fields.Artist = "Named Artist";
            fields.Album = "First";
            fields.Title = "Named";
            act([&] { w.FilenameTagWindow()->Tagger.Write(fields, tagedit::FtTagVersions::V2Only); });
            break;
        }
        case Writer::FilenameTagFolderWrite: {
            trigger("mnu_Extra_Filename_Tag");
            platform::DialogScript::QueueAnswer({root + "/in"});
            w.FilenameTagWindow()->FilenameText_DblClick();
            ASSERT_FALSE(w.FilenameTagWindow()->Tagger.FtLibraryMode);
            tagedit::FtFields fields;
            fields.Artist = "Named Artist";
            fields.Title = "Named";
            act([&] { w.FilenameTagWindow()->Tagger.Write(fields, tagedit::FtTagVersions::Both); });
            break;
        }
        case Writer::RipToLibrary: {
            const CueImage disc = MakeCueImage(home.path(), "disc", {{true, 150}});
            ctx->ListCdDrives = [disc] { return QStringList{disc.CuePath}; };
            ctx->global.Rip.RipAs = 0;
            ctx->global.Rip.RipMp3ToLibrary = true;
            trigger("mnu_Extra_Rip");
            ripping::frmRipper* ripper = w.RipperWindow.get();
            ASSERT_NE(ripper, nullptr);
            ripper->Combo_CD_Drives->setCurrentIndex(0);
            ripper->Combo_CD_Drives_Click();
            QCoreApplication::processEvents();
            ripper->LabelArtist->setText("Band");
            ripper->LabelAlbum->setText("Record");
            act([&] { ripper->CommandRip->click(); });
            break;
        }
        default:  // a menu command, above
            break;
        }
    }
    // Every row of the list and of the table, by ID.
    QList<library::LibraryRow> listed()
    {
        QList<library::LibraryRow> rows;
        for (int i = 0; i < ctx->Library.List().Count(); ++i)
            rows << ctx->Library.List().Row(i);
        std::sort(rows.begin(), rows.end(),
                  [](const library::LibraryRow& a, const library::LibraryRow& b) { return a.ID < b.ID; });
        return rows;
    }
    QList<library::LibraryRow> stored()
    {
        QList<library::LibraryRow> rows;
        ctx->Library.Database().ReadAll([&](library::LibraryRow& r) { rows << r; });
        return rows;
    }
    // The boxes shown, "title: text" each, from the first-th on.
    QString boxes(qsizetype first = 0)
    {
        QStringList all;
        for (const auto& b : platform::MessageScript::Shown().mid(first))
            all << b.title + ": " + b.text;
        return all.join("\n");
    }

    QString root;
};

}  // namespace songdeck::test
