#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace ui {

// A modal dialog in the manner of a task dialog: a window title, a bold main instruction, a
// content text with an optional detail that opens and closes with a button of its own, an icon
// and either common buttons or buttons with the caller's captions. exec() returns the result
// code of the pressed button.
class TaskDialog : public QDialog {
    Q_OBJECT

public:
    enum class Icon { None, Warning, Error, Information, Question, Application };

    // Result codes of the common buttons.
    enum Result {
        ResultOk = 1,
        ResultCancel = 2,
        ResultRetry = 4,
        ResultYes = 6,
        ResultNo = 7,
        ResultClose = 8
    };

    enum CommonButton {
        OkButton = 0x01,
        YesButton = 0x02,
        NoButton = 0x04,
        CancelButton = 0x08,
        RetryButton = 0x10,
        CloseButton = 0x20,
    };
    Q_DECLARE_FLAGS(CommonButtons, CommonButton)

    // Display options, bit by bit in the order callers have always passed them.
    enum Option {
        EnableHyperlinks = 1 << 0,
        UseCommandLinks = 1 << 1,
        UseCommandLinksNoIcon = 1 << 2,
        ExpandedByDefault = 1 << 3,
        ExpandFooterArea = 1 << 4,
        AllowMinimize = 1 << 5,
        VerificationFlagChecked = 1 << 6,
        ShowProgressBar = 1 << 7,
        ShowMarqueeProgressBar = 1 << 8,
        CallbackTimer = 1 << 9,
        NoDefaultRadioButton = 1 << 10,
        AllowDialogCancellation = 1 << 11,
        SizeToContent = 1 << 12,
        NoElevationHyperlinks = 1 << 13,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit TaskDialog(QWidget *parent = nullptr);

    // Back to a blank dialog: no texts, no buttons, no icon, no options.
    void clear();

    void setInstruction(const QString &text);
    QString instruction() const;
    void setContent(const QString &text);
    QString content() const;
    // An empty detail text means the dialog has no detail and no button to open it.
    void setExpandedText(const QString &text);
    QString expandedText() const;
    void setExpandControlTexts(const QString &collapsed, const QString &expanded);
    void setExpanded(bool expanded);
    bool isExpanded() const;

    void setIcon(Icon icon);
    Icon icon() const;

    void setCommonButtons(CommonButtons buttons);
    CommonButtons commonButtons() const;
    void addCustomButton(const QString &caption, int result);

    void setOptions(Options options);
    Options options() const;

    // The result code of the button that has the focus when the dialog opens; 0 for the first.
    void setDefaultResult(int result);
    int defaultResult() const;

    // The buttons in the order shown, each carrying its result code in the property "result".
    QList<QPushButton *> buttons() const;
    QPushButton *button(int result) const;

    void reject() override;

    void setVisible(bool visible) override;

private:
    struct ButtonSpec {
        QString caption;
        int result;
    };

    QList<ButtonSpec> shownButtons() const;
    void rebuild();
    void updateExpansion();
    bool canCancel() const;

    QLabel *m_iconLabel;
    QLabel *m_instructionLabel;
    QLabel *m_contentLabel;
    QLabel *m_detailLabel;
    QPushButton *m_expandButton;
    QVBoxLayout *m_commandLinkLayout;
    QHBoxLayout *m_buttonLayout;
    QList<QPushButton *> m_buttons;

    QString m_instruction;
    QString m_content;
    QString m_detail;
    Icon m_icon = Icon::None;
    CommonButtons m_common;
    QList<ButtonSpec> m_custom;
    Options m_options;
    int m_defaultResult = 0;
    bool m_expanded = false;
    bool m_dirty = true;
    QString m_collapsedCaption;
    QString m_expandedCaption;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::TaskDialog::CommonButtons)
Q_DECLARE_OPERATORS_FOR_FLAGS(ui::TaskDialog::Options)
