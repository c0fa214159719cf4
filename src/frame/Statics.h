#pragma once

#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "frame/BitmapDialog.h"

// Text colours for what the pages mark, chosen to stand out from the skins'
// dark backgrounds by at least 4.5:1: a value outside its recommended window
// or an alarm, and a figure the board does not measure.
// The skins' text colours: values light cyan, titles green, captions white.
inline constexpr COLORREF kSkinCyan = RGB(128, 255, 255);
inline constexpr COLORREF kSkinGreen = RGB(0, 255, 0);
inline constexpr COLORREF kSkinWhite = RGB(255, 255, 255);
inline constexpr COLORREF kWarningTextColor = RGB(255, 112, 112);
inline constexpr COLORREF kUnavailableTextColor = RGB(170, 170, 170);

// The smallest text size a caption is drawn in to fit its box; what is
// still too wide at that size is elided.
inline constexpr double kSmallestPoints = 7.0;

// font, made smaller in half-point steps down to kSmallestPoints until text
// is at most width pixels wide (the smallest when it never is).
QFont FittingFont(QFont font, const QString& text, int width);

// A static text with colour, weight, size and transparency; in link mode it is
// underlined, shows the hand cursor and opens its own text when clicked.
class CLabel : public QLabel {
    Q_OBJECT
public:
    explicit CLabel(QWidget* parent = nullptr, int id = 0);

    int Id() const { return m_id; }
    CLabel& SetText(const QString& text);
    CLabel& SetTextColor(COLORREF color);
    CLabel& SetFontBold(bool bold);
    CLabel& SetFontSize(int points);
    CLabel& SetFontUnderline(bool underline);
    CLabel& SetTransparent(bool transparent);
    CLabel& SetLink(bool link, bool notifyParent);
    CLabel& SetLinkCursor(bool hand);
    COLORREF TextColor() const { return m_color; }
    bool IsLink() const { return m_link; }
    // The font the text is drawn in: a plain one-line text wider than the box
    // is drawn smaller, down to kSmallestPoints.
    QFont ShownFont() const;
    // The text as drawn: one still wider than the box in the smallest font is
    // elided (the whole text is then the tool tip), never drawn past the box.
    QString ShownText() const;

signals:
    void linkClicked(int id);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Fits() const;
    bool Elides() const;

    int m_id;
    COLORREF m_color = RGB(0, 0, 0);
    bool m_link = false;
    bool m_notifyParent = false;
};

// A group frame with a caption in its own colour.
class CXPGroupBox : public QWidget {
    Q_OBJECT
public:
    explicit CXPGroupBox(QWidget* parent = nullptr, int id = 0);
    void SetCaption(const QString& caption) { m_caption = caption; update(); }
    QString Caption() const { return m_caption; }
    void SetCaptionTextColor(COLORREF color) { m_captionColor = color; update(); }
    COLORREF CaptionTextColor() const { return m_captionColor; }
    void SetBorderColor(COLORREF color) { m_borderColor = color; update(); }
    void SetFontBold(bool bold) { m_bold = bold; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    COLORREF m_captionColor = RGB(0, 255, 0);
    COLORREF m_borderColor = RGB(64, 128, 160);
    bool m_bold = true;
};

// A dot-matrix text display: every character as a 5x7 grid of lit or dark dots.
class CMatrixStatic : public QWidget {
    Q_OBJECT
public:
    explicit CMatrixStatic(QWidget* parent = nullptr, int id = 0);
    void SetText(const QString& text) { m_text = text; update(); }
    QString Text() const { return m_text; }
    void SetColor(COLORREF on, COLORREF off) { m_on = on; m_off = off; update(); }
    void SetBkColor(COLORREF color) { m_background = color; update(); }
    void SetNumberOfLines(int lines) { m_lines = lines > 0 ? lines : 1; update(); }
    void SetXCharsPerLine(int chars) { m_charsPerLine = chars > 0 ? chars : 1; update(); }
    // The lit dots of one character, row by row (7 rows of 5 bits, bit 4 leftmost).
    static std::vector<unsigned char> Glyph(QChar c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    COLORREF m_on = RGB(0, 255, 0);
    COLORREF m_off = RGB(0, 48, 0);
    COLORREF m_background = RGB(0, 0, 0);
    int m_lines = 1;
    int m_charsPerLine = 8;
};

// A seven-segment display of digits, '.', ':', '-' and blanks.
class CDigiStatic : public QWidget {
    Q_OBJECT
public:
    explicit CDigiStatic(QWidget* parent = nullptr, int id = 0);
    void SetText(const QString& text) { m_text = text; update(); }
    QString Text() const { return m_text; }
    void SetColor(COLORREF off, COLORREF on) { m_off = off; m_on = on; update(); }
    void SetBkColor(COLORREF color) { m_background = color; update(); }
    // Segments a..g of a character as bits 0..6; 0 for a blank or unknown one.
    static unsigned Segments(QChar c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    COLORREF m_on = RGB(255, 200, 0);
    COLORREF m_off = RGB(40, 30, 0);
    COLORREF m_background = RGB(0, 0, 0);
};

// A picture that may be animated (GIF or a multi-frame file) or a still bitmap.
class CPictureEx : public QLabel {
    Q_OBJECT
public:
    explicit CPictureEx(QWidget* parent = nullptr, int id = 0);
    ~CPictureEx() override;
    bool Load(const QString& programPath);
    bool Draw();   // starts the animation (or shows the still picture)
    void Stop();
    void UnLoad();
    bool IsAnimated() const;
    bool IsPlaying() const;

private:
    QMovie* m_movie = nullptr;
    QPixmap m_still;
};

// The grid of the memory page: fixed header rows/columns, text cells, colours.
class CGridCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CGridCtrl(QWidget* parent = nullptr, int id = 0);
    void SetRowCount(int rows) { setRowCount(rows); }
    void SetColumnCount(int columns) { setColumnCount(columns); }
    void SetFixedRowCount(int rows);
    void SetFixedColumnCount(int columns);
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedColumns; }
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    void SetColumnWidth(int column, int width) { setColumnWidth(column, width); }
    void SetRowHeight(int row, int height) { setRowHeight(row, height); }
    void SetItemFgColour(int row, int column, COLORREF color);
    void SetItemBkColour(int row, int column, COLORREF color);
    void SetGridColors(COLORREF text, COLORREF background, COLORREF fixedBackground);
    void SetEditable(bool editable);
    // Sizes the cells to their texts and the grid to its cells, no larger
    // than most: no scroll bars and no empty area beside or below the cells.
    // A text wider than its shared column is drawn smaller (FittingFont),
    // and only then elided, with the whole text as the cell's tool tip.
    void FitToContents(QSize most);
    // The width a cell's text has in a column, between the cell's margins.
    int CellTextRoom(int column) const;
    // The font a cell's text is drawn in.
    QFont CellFont(int row, int column) const;

private:
    QTableWidgetItem* Cell(int row, int column);
    void StyleFixedCells();

    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    COLORREF m_text = RGB(255, 255, 128);
    COLORREF m_background = RGB(0, 0, 0);
    COLORREF m_fixedBackground = RGB(24, 48, 64);
};
