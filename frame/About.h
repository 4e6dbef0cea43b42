#pragma once
// The Help menu's three information windows on MP3, ID3v1.1 and ID3v2.3: modal, with fixed
// content (a few paragraphs and layout drawings of our own) and one OK button that closes them.
#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

namespace songdeck::frame {

// One labelled box of a layout drawing: the field's name, its size and its share of the row.
struct DiagramField {
    QString name;
    QString size;
    int weight = 1;
};

struct DiagramRow {
    QString caption;
    QList<DiagramField> fields;
};

// Draws rows of labelled boxes side by side: the layout of a header, a tag or a file.
class LayoutDiagram : public QWidget {
    Q_OBJECT
public:
    explicit LayoutDiagram(QList<DiagramRow> rows, QWidget* parent = nullptr);
    const QList<DiagramRow>& Rows() const { return rows_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DiagramRow> rows_;
};

enum class AboutTopic { Mp3, Tag1, Tag2 };

// "About MP3" (frmAbout2), "About ID3 Tag v1.1" (frmAbout3), "About ID3 Tag v2.3" (frmAbout4).
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(AboutTopic topic, QWidget* parent = nullptr);

    QPushButton* OKButton = nullptr;
};

}  // namespace songdeck::frame
