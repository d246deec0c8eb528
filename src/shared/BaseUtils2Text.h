#pragma once

// BaseUtils2: Text and list helpers.
//
// Positions are 1-based; 0 means "not found". Comparisons without regard to case upper-case
// both texts character by character, so a position found in the upper-cased copy is the same
// position in the caller's text. Lookups take the list by pointer: an absent list finds nothing.

#include <QChar>
#include <QString>
#include <QStringList>

// Search, cut and case
QString TrimStr(const QString &S);
QString UpperStr(const QString &S);
int PosCase(const QString &Sub, const QString &S, bool CaseSensitive);
QString TextBefore(const QString &Sub, const QString &S, bool CaseSensitive);
QString TextAfter(const QString &Sub, const QString &S, bool CaseSensitive);
QString TextBetween(const QString &StartMark, const QString &EndMark, const QString &S, bool CaseSensitive);
int CountSubStr(const QString &Sub, const QString &S);
QString FirstLineEllipsis(const QString &S);

// Building and replacing
QString AppendIfMissing(const QString &Suffix, const QString &S, bool TrimFirst);
QString PrependIfMissing(const QString &Prefix, const QString &S, bool TrimFirst);
QString RemoveAll(const QString &Sub, const QString &S);
QString ReplaceAllNoCase(const QString &Old, const QString &New, const QString &S);
QString ReplaceStr(const QString &Old, const QString &New, const QString &S, bool ReplaceAll,
                   bool CaseSensitive);
void ReplaceInPlace(const QString &Old, const QString &New, QString &S, bool ReplaceAll, bool CaseSensitive);
QString JoinList(const QString &Sep, const QStringList &List);
QString JoinWithSep(const QString &A, const QString &B, const QString &Sep, bool TrimBoth, bool Unique);

// Fields and separators
int CountFields(const QString &Sep, const QString &S);
QString GetToken(int N, const QString &Sep, const QString &S);
QString GetQuotedField(int N, QChar Sep, QChar Quote, const QString &S);
void SplitToList(const QString &Sep, const QString &Quote, const QString &S, QStringList &List);
QChar DetectSeparator(const QString &S);
// A blank Sep lets DetectSeparator(List) choose the item separator.
bool IsInDelimList(const QString &Item, const QString &List, bool CaseSensitive, QChar Sep);

// Matching and character classes
bool MatchesWildcard(const QString &S, const QString &Mask, bool CaseSensitive);
bool IsAlphaNumDE(QChar C);
bool IsFloskelKeyChar(QChar C);

// Date-time and number texts in the user's regional formats
QString DateStrToday();
QString TimeStrNow(bool Short);
bool IsDateTimeStr(const QString &S);
int CompareDateTimeStr(const QString &A, const QString &B);
bool IsLaterDateTimeStr(const QString &A, const QString &B);
QString FloatToFixed(int Precision, int Digits, double X);
QString IntToStr64(qint64 N);
QString IntToStrNonZero(qint64 N);
qint64 StrToInt64Default(const QString &S, qint64 Default);
QString IfThenStr(bool Cond, const QString &A, const QString &B);
int IfThenInt(bool Cond, int A, int B);

// Lookups in lists of ListSep entries
int IndexOfListKey(const QString &Key, const QStringList *List, int Field, bool CaseSensitive);
int IndexOfListPart(const QString &Key, const QStringList *List, int Field, bool CaseSensitive, bool AtStart);
int LookupListKey(QString &S, const QStringList *List, bool CaseSensitive, bool AtStart, bool FlagEmpty);
bool IsListKey(QString &S, const QStringList *List, bool CaseSensitive, bool AtStart);
