#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The nine token kinds, in the order used by colour tables and menus, and
// Other: a kind the script names that is none of the nine. A span of that
// kind keeps its place in the span list but is never coloured.
enum class TokenKind : quint8 {
    Comment,
    String,
    Keyword,
    Number,
    Markup,
    Function,
    Type,
    Operator,
    Variable,
    Other
};

inline constexpr int tokenKindCount = 9;
inline constexpr std::array<TokenKind, tokenKindCount> namedTokenKinds = {
    TokenKind::Comment,  TokenKind::String, TokenKind::Keyword,  TokenKind::Number,   TokenKind::Markup,
    TokenKind::Function, TokenKind::Type,   TokenKind::Operator, TokenKind::Variable,
};

// A run of text of one token kind, in UTF-16 code units of the whole text.
struct TokenSpan
{
    int start = 0;
    int length = 0;
    TokenKind kind = TokenKind::Other;

    int end() const { return start + length; }
    bool operator==(const TokenSpan &) const = default;
};

// The names of the nine token kinds ("comment", "string", ...), in order.
const QStringList &tokenKinds();

// The kind's name; empty for Other.
QString tokenKindName(TokenKind kind);

// The kind with exactly this name; Other for any name but the nine.
TokenKind tokenKindNamed(QStringView name);
