#pragma once

// The password dialog, shared by the archive password of a packed grade file and the teacher's
// login, and the login check against the user row of an opened grade file.

#include "core/ctv.h"
#include "platform/ui/Designs.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QProxyStyle;
class QToolBar;
class QToolButton;

class TfPasswortEingabe : public QDialog {
    Q_OBJECT

public:
    explicit TfPasswortEingabe(QWidget *Parent = nullptr);
    ~TfPasswortEingabe() override;

    // Gives the dialog and every control in it the look of a design.
    void ApplyDesign(ui::DesignStyle Style);

    QToolBar *tbTop = nullptr;
    QToolButton *agb_Weiter = nullptr;
    QToolButton *agb_Abbrechen = nullptr;
    QLabel *lbPW = nullptr;
    QLineEdit *aePW = nullptr;

    // A character as it comes back from the OEM code page: itself when the code page has it,
    // else the code page's nearest letter, else '?'.
    static QString OemRoundTrip(const QString &S);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void CenterOverMainWindow();
    void SetWidgetStyle(QProxyStyle *Style);

    QProxyStyle *m_style = nullptr;
};

// Shows the password dialog modally. Prompt is the label above the edit (empty: the default
// "Passwort eingeben:"). PW receives the text entered, however the dialog ended; the result
// is true only when it ended with "Weiter".
bool ShowPasswortEingabe(QString &PW, const QString &Prompt);

// Test seam for ShowPasswortEingabe: while a handler is installed, the dialog is built and
// prepared as always, but instead of running it modally the handler gets it and returns the
// result the run ended with (QDialog::Accepted for "Weiter"). An empty handler brings the modal
// run back. Returns the handler installed before.
using PasswortEingabeHandler = std::function<int(TfPasswortEingabe &Form)>;
PasswortEingabeHandler SetPasswortEingabeHandler(PasswortEingabeHandler Handler);

// Applies (or removes, which is the same) the scramble mask of stored login passwords.
QString ScramblePasswort(const QString &S);

// True when Passwort and Hash are both empty, else the bcrypt check of Passwort against Hash.
// Throws what the bcrypt check throws for a hash it cannot read.
bool CheckPasswortHash(const QString &Passwort, const QString &Hash);

// The login of an opened grade file against its user row: asks for the password when the row
// holds a hash or a scrambled password and checks it. False when the dialog was cancelled or
// the password is wrong. An unreadable hash throws (see CheckPasswortHash).
bool CheckGVQLogin(const TGVQUserDat &UserDat);

// Overwrites a string's characters before letting it go, so an entered password does not
// linger in freed memory. Only the string's own buffer can be reached, so release every other
// holder of the text first.
void WipeString(QString &S);

// --- The packed grade file -------------------------------------------------------------------
// A grade file travels as a password-protected ZIP archive (".gvz") holding the one database
// (".gvq") of the same base name. While it is open only the unpacked database exists on disk.

// True when FN's extension, in any case, is ".gvz".
bool IsGVZFile(const QString &FN);

// True when FN names a packed file whose archive is missing while its database lies beside it:
// a program that ended without packing it (killed, or its packing failed) left it unpacked.
bool IsLeftUnpacked(const QString &FN);

// Prepares a grade file before it is connected: remembers FN as the name the file was opened
// with and unpacks a ".gvz", turning FN into the unpacked database's name. The open packed
// file's own unpacked name reconnects it as it is (a reload): nothing is unpacked or asked. False
// when an archive could not be unpacked or the user stopped.
bool OpenGVZFile(QString &FN);

// Packs the closed database FN back into its archive when it came from one (under the name the
// archive was opened with) and forgets the archive password. True when there was nothing to do
// or packing succeeded.
bool CloseGVZFile(const QString &FN);

// Unpacks the archive FN beside itself after asking its password, then deletes the archive. An
// existing database of that name is replaced, when the user agrees, only by a complete new one.
bool UnzipNotendatei(const QString &FN, tZipWriterPara &ZWPara);

// Packs the database FN into the archive ZipFN (empty: FN with the extension ".gvz"), checks the
// archive by reading it back, then deletes FN.
bool ZipNotendatei(const QString &FN, const tZipWriterPara &ZWPara, const QString &ZipFN = QString());

// --- Armoured files ----------------------------------------------------------------------------

// True when the file is an ASCII-armoured message of the administration side: its first line
// reads "-----BEGIN PGP MESSAGE-----" and its second "Version: JQV-Admin" (each trimmed).
bool IsPGPFile(const QString &FN);
