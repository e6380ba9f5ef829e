/*
 * Turns a script's source files, and the files they include, into one list of tokens before
 * anything runs. Begin opens the first source and primes the current character; TokenizeAll then
 * calls ReadToken until the input ends. ReadToken and its helpers only ever look at m_char and
 * advance it with ReadChar, which hides file boundaries: at the end of an included file it resumes
 * the includer, and at the end of a listed source it opens the next. An #include pushes a new file
 * on m_includeStack, so the top of that stack is always the file being read. Errors leave by
 * exception, carrying the token or file where they arose.
 */
#include "script/ScriptTokenizer.h"

#include <cmath>
#include <cstdint>

#include "app/settings/Config.h"
#include "base/io/EError.h"
#include "base/os/FileAttributes.h"
#include "base/os/PathNormalizer.h"
#include "base/os/SystemError.h"
#include "base/strings/Utf16String.h"
#include "base/strings/Utf8Codec.h"
#include "script/ScriptErrors.h"
#include "platform/win32.h"

namespace {

// A keyword token's number is its position in this table, since ReadWord looks the word up in
// m_keywords, which the constructor fills in this order.
const char* const KeywordTexts[KeywordCount] = {"bool",   "break",  "do",        "else", "false", "for",
                                                "func",   "if",     "int",       "list", "map",   "real",
                                                "return", "string", "timestamp", "true", "while"};

// Indexed by token kind; TokenKindName gives an empty text for any kind outside the table.
const char* const KindNames[TokenKindCount] = {
    "Keyword", "Identifier", "String", "Integer", "Real", "'('",  "')'",  "'{'",  "'}'",  "','",
    "'*'",     "'/'",        "';'",    "'='",     "'?'",  "':'",  "'+'",  "'-'",  "'*'",  "'%'",
    "'^'",     "'!'",        "'=='",   "'!='",    "'<'",  "'>'",  "'<='", "'>='", "'&'",  "'|'",
    "'++'",    "'--'",       "'['",    "']'",     "'=>'", "'+='", "'-='", "'*='", "'/='", "'.'"};

// Identifiers are made of ASCII letters, digits and '_' only: no classifier
// of the C runtime sees a code point of the script.
bool IsWordStart(int32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsWordChar(int32_t c) {
    return IsWordStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(int32_t c) {
    return c >= '0' && c <= '9';
}

// A leading slash or backslash counts as absolute too, so such an include name is tried as it
// stands and never against the search directories.
bool IsAbsolute(const Westring& name) {
    return HasDrivePrefix(name) || (name.Length() > 0 && (name[0] == '\\' || name[0] == '/'));
}

}  // namespace

const char* TokenKindName(int kind) {
    return kind >= 0 && kind < TokenKindCount ? KindNames[kind] : "";
}

CScriptTokenizer::CScriptTokenizer(const WestringStore& sources) : m_sources(sources) {
    for (int i = 0; i < KeywordCount; i++)
        m_keywords.Add(Westring(KeywordTexts[i]));
    // Splits ScriptPath at ';' and keeps only non-empty pieces: "a;;b;" gives "a" and "b". The
    // loop runs while start <= Length so that a last piece with no ';' after it is still taken;
    // start = end + 1 then passes the length and ends the loop.
    const Westring& path = Config.ScriptPath;
    int start = 0;
    while (start <= path.Length()) {
        int end = start;
        while (end < path.Length() && path[end] != ';')
            end++;
        if (end > start)
            m_includeDirectories.Add(new Westring(path.Mid(start, end - start)));
        start = end + 1;
    }
    // The end token stands after the last real token; its place is updated as files end, so an
    // error at the end of input names where the input ended.
    m_endToken.kind = TokenEnd;
}

namespace {

// Opens a script's source for reading: 0 with `opened` set, or the error
// (ERROR_BAD_FILE_TYPE for anything but a regular file, judged on the object
// opened before a byte of it is read).
uint32_t OpenRegularSource(const Westring& path, HANDLE& opened) {
    uint32_t error = 0;
    opened = StdFile::OpenHandle(path, StdFile::ModeRead, StdFile::ShareWrite, error);
    if (opened == INVALID_HANDLE_VALUE)
        return error;
    // Only a disk file passes; the handle of anything else is closed here so the caller never
    // holds it.
    if (GetFileType(opened) != FILE_TYPE_DISK) {
        CloseHandle(opened);
        opened = INVALID_HANDLE_VALUE;
        return ERROR_BAD_FILE_TYPE;
    }
    return 0;
}

// A source whose open failed, for the report of a failed file: its name and
// the error of the open.
class CUnopenedSource : public StdFile {
public:
    CUnopenedSource(const Westring& name, uint32_t error) {
        path = name;
        Keep(error);
    }
};

}  // namespace

// Any error other than the file type, such as a name that does not exist, gives 0, so a caller
// reports only the case of a non-regular file.
uint32_t CScriptTokenizer::SourceKindError(const Westring& path) {
    HANDLE opened = INVALID_HANDLE_VALUE;
    const uint32_t error = OpenRegularSource(path, opened);
    if (opened != INVALID_HANDLE_VALUE)
        CloseHandle(opened);
    return error == ERROR_BAD_FILE_TYPE ? error : 0;
}

uint32_t CScriptTokenizer::OpenSource(TScriptFile& file) {
    // Opened once: the object judged is the one read, whatever the name
    // leads to by then (a link to another's file or to a device put there
    // after the look brings in neither).
    HANDLE opened = INVALID_HANDLE_VALUE;
    // The open error stays in the record, where ReadChar and TokenizeAll find it later.
    file.openError = OpenRegularSource(*file.name, opened);
    if (file.openError == 0)
        file.openError = file.file.Open(opened, *file.name);
    return file.openError;
}

// A non-regular file gives a plain EError whose text names the file; every other failure becomes
// an EFileError built from the name and the error code.
void CScriptTokenizer::FailOpen(const TScriptFile& file) {
    if (file.openError == ERROR_BAD_FILE_TYPE)
        throw EError(Westring("Unable to open source file: ") + *file.name + Westring(": ") +
                     FormatOpenError(ERROR_BAD_FILE_TYPE, *file.name));
    throw EFileError(CUnopenedSource(*file.name, file.openError), Westring("Unable to open source file"));
}

void CScriptTokenizer::Fail(const CToken& token, const char* message) {
    throw EParserError(token, Westring(message));
}

// Resets the cursor and reading state. With no sources m_reader stays null and ReadToken returns
// false at once, leaving an empty token list.
void CScriptTokenizer::Begin() {
    m_tokenCursor = -1;
    m_currentToken = nullptr;
    m_char = 0;
    m_previous = 0;
    m_sourceCursor = 0;
    if (m_sources.Count() == 0)
        return;
    const Westring* name = m_fileNames.Add(*m_sources.At(0));
    TScriptFile* file = new TScriptFile();
    file->name = name;
    m_includeStack.Push(file);
    m_reader = file;
    m_endToken.file = name;
    // Until a file ends, an error at the end of input points at the start of the first source.
    m_endToken.line = 1;
    m_endToken.column = 0;
    if (OpenSource(*file) != 0)
        FailOpen(*file);
    // Primes m_char with the first character, which every Read method expects to find already
    // loaded.
    ReadChar();
}

// A name already read returns true without pushing anything, so each file is read at most once per
// run and an include cycle stops. A file that fails to open stays on the stack with its openError
// set and false is returned; the caller decides whether to pop it.
bool CScriptTokenizer::OpenSourceFile(const Westring& name) {
    if (m_fileNames.Lookup(name))
        return true;
    const Westring* interned = m_fileNames.Add(name);
    TScriptFile* file = new TScriptFile();
    file->name = interned;
    m_includeStack.Push(file);
    m_reader = file;
    m_previous = 0;
    return OpenSource(*file) == 0;
}

// Loads the next character into m_char and moves the position. At the end of all input it returns
// false with m_char at -1. Carriage returns (13) are never delivered: the outer loop reads past
// them, so CRLF and LF lines read alike.
bool CScriptTokenizer::ReadChar() {
    if (!m_reader)
        return false;
    m_previous = m_char;
    for (;;) {
        // A record whose open failed reads as empty, so the inner loop below returns false for it.
        uint32_t code = m_reader->openError == 0 ? m_reader->file.ReadChar() : CTextFile::NoChar;
        m_char = code == CTextFile::NoChar ? -1 : int32_t(code & 0x7fffffff);
        while (m_char < 0) {
            if (m_reader->openError != 0)
                return false;  // a list file that failed to open: reported by TokenizeAll
            // The end token takes the place where this file ended before the file is popped.
            m_endToken.file = m_reader->name;
            m_endToken.line = m_reader->line;
            m_endToken.column = m_reader->column;
            m_includeStack.Pop();
            m_reader = m_includeStack.Top();
            if (!m_reader) {
                m_sourceCursor++;
                if (m_sourceCursor >= m_sources.Count())
                    return false;
                // If the next listed source fails to open, false is returned with its record on
                // top; TokenizeAll then reports it. If it was already read, nothing is pushed,
                // m_reader stays null and reading ends.
                if (!OpenSourceFile(*m_sources.At(m_sourceCursor)))
                    return false;
                if (!m_reader)
                    return false;
            }
            code = m_reader->file.ReadChar();
            m_char = code == CTextFile::NoChar ? -1 : int32_t(code & 0x7fffffff);
        }
        if (m_char != 13)
            break;
    }
    // The line count goes up when the character after a line feed is read, so the line feed itself
    // still belongs to its own line.
    if (m_reader->newlinePending) {
        m_reader->line++;
        m_reader->column = 0;
        m_reader->newlinePending = false;
    }
    // A tab moves the next column to the following stop of 8: a tab at column 1 gives ((0 | 7) +
    // 2) = 9, a tab at column 9 gives ((8 | 7) + 2) = 17.
    if (m_previous == '\t')
        m_reader->column = ((m_reader->column - 1) | 7) + 2;
    else
        m_reader->column++;
    if (m_char == 10)
        m_reader->newlinePending = true;
    return true;
}

// A reader left on top with an open error is a listed source that could not be opened; ReadToken
// stopped there, and the failure is raised here.
void CScriptTokenizer::TokenizeAll() {
    Begin();
    while (ReadToken()) {}
    if (m_reader && m_reader->openError != 0)
        FailOpen(*m_reader);
}

// Reads one token into a new entry at the end of the list; false at the end of input. Comments and
// directives loop back and reuse the same entry, and an entry taken before the input ended is
// removed, so the list never holds a token of kind TokenEnd.
bool CScriptTokenizer::ReadToken() {
    CToken* token = nullptr;
    for (;;) {
        while (m_char == ' ' || m_char == '\t' || m_char == 13 || m_char == 10) {
            if (!ReadChar())
                break;
        }
        if (m_char < 0 || !m_reader) {
            if (token)
                delete m_tokens.RemoveAt(m_tokens.Count() - 1);
            return false;
        }
        if (!token) {
            token = new CToken();
            m_tokens.Add(token);
        }
        // The position is taken before the token's first character is consumed, so errors point at
        // its start.
        token->kind = TokenEnd;
        token->file = m_reader->name;
        token->line = m_reader->line;
        token->column = m_reader->column;

        int32_t c = m_char;
        if (c == m_quote) {
            ReadStringLiteral(token);
            return true;
        }
        // '/' is not in the operator table because it may open a comment, which makes no token.
        if (c == '/') {
            ReadChar();
            if (m_char == '/') {
                SkipLineComment();
                continue;
            }
            if (m_char == '*') {
                SkipBlockComment(token);
                continue;
            }
            if (m_char == '=') {
                token->kind = TokenSlashAssign;
                ReadChar();
            } else {
                token->kind = TokenSlash;
            }
            return true;
        }
        if (IsDigit(c)) {
            ReadNumber(token);
            return true;
        }
        if (IsWordStart(c)) {
            ReadWord(token);
            return true;
        }
        if (c == '#') {
            ReadDirective(token);
            continue;
        }
        if (ReadOperator(token))
            return true;
        // The offending code point is shown as UTF-8; eight bytes hold any encoding plus the
        // terminator.
        char utf8[8];
        int n = EncodeUtf8(char32_t(c), utf8);
        utf8[n] = 0;
        Westring message = Westring("Unexpected symbol '") + Westring(utf8) + Westring("'");
        throw EParserError(*token, message);
    }
}

// Takes the longest match of at most two characters. For "+=", '+' first gives TokenPlus, then '='
// matches second[1] and the kind becomes TokenPlusAssign. "&" and "&&" both give TokenAnd, as do
// "|" and "||". "===" reads as "==" followed by "=".
bool CScriptTokenizer::ReadOperator(CToken* token) {
    struct TOperator {
        char first;
        int single;
        char second[3];
        int doubled[3];
    };
    static const TOperator Operators[] = {
        {'!', TokenNot, {'=', 0, 0}, {TokenNotEqual}},
        {'%', TokenPercent, {0}, {0}},
        {'&', TokenAnd, {'&', 0, 0}, {TokenAnd}},
        {'(', TokenOpenParen, {0}, {0}},
        {')', TokenCloseParen, {0}, {0}},
        {'*', TokenStar, {'=', 0, 0}, {TokenStarAssign}},
        {'+', TokenPlus, {'+', '=', 0}, {TokenIncrement, TokenPlusAssign}},
        {',', TokenComma, {0}, {0}},
        {'-', TokenMinus, {'-', '=', 0}, {TokenDecrement, TokenMinusAssign}},
        {'.', TokenDot, {0}, {0}},
        {':', TokenColon, {0}, {0}},
        {';', TokenSemicolon, {0}, {0}},
        {'<', TokenLess, {'=', 0, 0}, {TokenLessEqual}},
        {'=', TokenAssign, {'=', '>', 0}, {TokenEqual, TokenArrow}},
        {'>', TokenGreater, {'=', 0, 0}, {TokenGreaterEqual}},
        {'?', TokenQuestion, {0}, {0}},
        {'[', TokenOpenBracket, {0}, {0}},
        {']', TokenCloseBracket, {0}, {0}},
        {'^', TokenCaret, {0}, {0}},
        {'{', TokenOpenBrace, {0}, {0}},
        {'|', TokenOr, {'|', 0, 0}, {TokenOr}},
        {'}', TokenCloseBrace, {0}, {0}},
    };
    for (const TOperator& op : Operators) {
        if (m_char != op.first)
            continue;
        token->kind = op.single;
        ReadChar();
        for (int i = 0; i < 3 && op.second[i]; i++) {
            if (m_char == op.second[i]) {
                token->kind = op.doubled[i];
                ReadChar();
                break;
            }
        }
        return true;
    }
    return false;
}

void CScriptTokenizer::ReadStringLiteral(CToken* token) {
    token->kind = TokenString;
    Westring text;
    bool more = ReadChar();
    for (;;) {
        if (!more || m_char < 0)
            Fail(*token, "Unterminated literal string");
        if (m_char == m_quote) {
            // A closing quote at the very end of the input ends the literal.
            more = ReadChar();
            if (more && m_char == m_quote) {
                text.AppendChar(char32_t(m_quote));
                more = ReadChar();
                continue;
            }
            break;
        }
        if (m_char == '\\') {
            more = ReadChar();
            if (!more || m_char < 0)
                Fail(*token, "Unterminated literal string");
            char32_t c = char32_t(m_char);
            if (c == 'n')
                c = 10;
            else if (c == 't')
                c = 9;
            else if (c == 'r')
                c = 13;
            text.AppendChar(c);
        } else {
            text.AppendChar(char32_t(m_char));
        }
        more = ReadChar();
    }
    token->number = m_strings.Intern(text);
    token->record = m_strings.Lookup(text);
}

// Reads digits, and optionally '.' and more digits, with no sign or exponent. The overflow test
// keeps value within INT64_MAX: with value 922337203685477580, digit 7 passes ((INT64_MAX - 7) /
// 10 equals value) and digit 8 is flagged. Once flagged, value stops growing but whole keeps
// counting, so "99999999999999999999.5" is still a real. "12.5" gives 12 + 5 / 10; "1." gives 1.0.
void CScriptTokenizer::ReadNumber(CToken* token) {
    token->kind = TokenInteger;
    uint64_t value = 0;
    // The digits as a real too: a real's whole part may be beyond any integer.
    double whole = 0.0;
    bool beyondIntegers = false;
    while (IsDigit(m_char)) {
        uint64_t digit = uint64_t(m_char - '0');
        if (value > (uint64_t(INT64_MAX) - digit) / 10)
            beyondIntegers = true;
        else
            value = value * 10 + digit;
        whole = whole * 10.0 + double(digit);
        if (!ReadChar())
            break;
    }
    token->integer = int64_t(value);
    if (m_char != '.') {
        // Taken round to another number it would run on with a value the
        // script never wrote.
        if (beyondIntegers)
            Fail(*token, "Number too large");
        return;
    }
    token->kind = TokenReal;
    if (beyondIntegers && std::isinf(whole))
        Fail(*token, "Number too large");
    double real = beyondIntegers ? whole : double(int64_t(value));
    double scale = 1.0;
    ReadChar();
    while (IsDigit(m_char)) {
        scale *= 10.0;
        real += double(m_char - '0') / scale;
        if (!ReadChar())
            break;
    }
    token->real = real;
}

// The keyword number is the word's index in the keyword table; any other word is an identifier,
// given its interned number.
void CScriptTokenizer::ReadWord(CToken* token) {
    Westring word;
    while (IsWordChar(m_char)) {
        word.AppendChar(char32_t(m_char));
        if (!ReadChar())
            break;
    }
    int keyword = m_keywords.IndexOf(word);
    if (keyword >= 0) {
        token->kind = TokenKeyword;
        token->number = uint32_t(keyword);
        token->record = m_keywords.At(keyword);
        return;
    }
    token->kind = TokenIdentifier;
    token->number = m_identifiers.Intern(word);
    token->record = m_identifiers.Lookup(word);
}

// The first character after '#' is taken whatever it is, then word characters, so only "#include"
// written exactly is accepted.
void CScriptTokenizer::ReadDirective(CToken* token) {
    CToken at = *token;
    Westring word;
    if (ReadChar() && m_char >= 0) {
        word.AppendChar(char32_t(m_char));
        while (ReadChar() && IsWordChar(m_char))
            word.AppendChar(char32_t(m_char));
    }
    if (!word.EqualsExact(Westring("include")))
        Fail(at, "Unrecognised preprocessor instruction");
    // The name is read here rather than as a token of its own, so that a run
    // of directives cannot recurse.
    while (m_char == ' ' || m_char == '\t' || m_char == 13 || m_char == 10) {
        if (!ReadChar())
            break;
    }
    // An #include at the very end of input is reported at the end token, since no character is
    // left to point at.
    if (m_char < 0 || !m_reader)
        Fail(m_endToken, "String expected");
    CToken nameAt;
    nameAt.file = m_reader->name;
    nameAt.line = m_reader->line;
    nameAt.column = m_reader->column;
    if (m_char != m_quote)
        Fail(nameAt, "String expected");
    ReadStringLiteral(&nameAt);
    // The literal was interned by ReadStringLiteral, so its record holds the decoded text, with
    // escapes and doubled quotes already applied.
    Westring name = static_cast<const CIdentifier*>(nameAt.record)->text;
    Westring path = ResolveInclude(name);
    if (path.IsEmpty())
        Fail(nameAt, "Include file not found");
    // The record that failed to open is removed so that reading would go on in the includer, and
    // the error names the include string.
    if (!OpenSourceFile(path)) {
        m_includeStack.Pop();
        m_reader = m_includeStack.Top();
        Fail(nameAt, "Include file not found");
    }
    // The character after the name's closing quote goes with the directive;
    // reading goes on in the included file (or after the directive when the
    // file was read already).
    ReadChar();
}

// An empty name gives an empty result, which the caller reports as not found. A relative name is
// tried in the including file's directory first, then in each ScriptPath directory in order; the
// first path that exists wins.
Westring CScriptTokenizer::ResolveInclude(const Westring& name) {
    if (name.IsEmpty())
        return Westring();
    if (IsAbsolute(name)) {
        Westring path(name);
        NormalizePath(path);
        return FileExists(path) ? path : Westring();
    }
    Westring directory = m_reader ? ExtractDirectory(*m_reader->name) : Westring();
    Westring path = AddTrailingBackslash(directory) + name;
    NormalizePath(path);
    if (FileExists(path))
        return path;
    for (int i = 0; i < m_includeDirectories.Count(); i++) {
        path = AddTrailingBackslash(*m_includeDirectories.At(i)) + name;
        NormalizePath(path);
        if (FileExists(path))
            return path;
    }
    return Westring();
}

// Stops on the line feed without consuming it; ReadToken's whitespace loop takes it.
void CScriptTokenizer::SkipLineComment() {
    while (m_char != 10) {
        if (!ReadChar())
            return;
    }
}

void CScriptTokenizer::SkipBlockComment(CToken* token) {
    // Comments nest; the depth is a counter, so no input can recurse.
    int depth = 1;
    bool more = ReadChar();
    while (depth > 0) {
        if (!more || m_char < 0)
            Fail(*token, "Unterminated comment");
        if (m_char == '/') {
            more = ReadChar();
            if (more && m_char == '*') {
                depth++;
                more = ReadChar();
            }
            continue;
        }
        if (m_char == '*') {
            more = ReadChar();
            if (more && m_char == '/') {
                depth--;
                more = ReadChar();
            }
            continue;
        }
        more = ReadChar();
    }
}
