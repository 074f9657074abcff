/*
 * Turns a filter expression over a field list into a tree of Nodes, then checks rows against that
 * tree. The Lexer reads one token ahead, and the Parser descends by precedence: OR, then AND, then
 * NOT, then a single comparison or IS NULL, then a primary. Field names are resolved to column
 * indexes while parsing, so an unknown field, bad syntax or excessive nesting throws RanvekoError
 * from the constructor. Evaluation represents booleans as Number values of 1 or 0, and matches
 * reads each row by those resolved indexes.
 */
#include "FilterExpression.h"

#include "core/common/Error.h"
#include "TextCompare.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// End is also what the lexer yields once input runs out; Op holds =, < or > with an optional
// trailing '=', or '<>'.
enum class Tok { End, Name, String, Number, LParen, RParen, Comma, Op };

struct Token
{
    Tok kind = Tok::End;
    QString text;
};

// Keeps exactly one token of lookahead: the constructor reads the first token, peek shows it, and
// take hands it over and reads the next.
class Lexer
{
public:
    explicit Lexer(const QString &s) : m_s(s) { advance(); }
    const Token &peek() const { return m_tok; }
    Token take()
    {
        // The copy is needed because advance overwrites m_tok.
        Token t = m_tok;
        advance();
        return t;
    }

private:
    void advance()
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
        // Resetting first means that trailing whitespace or an empty string yields an End token.
        m_tok = {};
        if (m_pos >= m_s.size())
            return;
        const QChar c = m_s[m_pos];
        // Quoted constants use a doubled quote as the escape, so 'it''s' yields the text it's.
        if (c == u'\'') {
            QString v;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_s.size())
                    throw RanvekoError(u"Unterminated string constant"_s);
                if (m_s[m_pos] == u'\'') {
                    if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == u'\'') {
                        v.append(u'\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                v.append(m_s[m_pos++]);
            }
            m_tok = {Tok::String, v};
        } else if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            const qsizetype end = m_s.indexOf(close, m_pos + 1);
            if (end < 0)
                throw RanvekoError(u"Unterminated field name"_s);
            m_tok = {Tok::Name, m_s.mid(m_pos + 1, end - m_pos - 1)};
            m_pos = end + 1;
        } else if (c.isDigit() || (c == u'.' && m_pos + 1 < m_s.size() && m_s[m_pos + 1].isDigit())) {
            const qsizetype start = m_pos;
            while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || m_s[m_pos] == u'.'))
                ++m_pos;
            m_tok = {Tok::Number, m_s.mid(start, m_pos - start)};
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = m_pos;
            while (m_pos < m_s.size() && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_'))
                ++m_pos;
            m_tok = {Tok::Name, m_s.mid(start, m_pos - start)};
        } else if (c == u'(' || c == u')' || c == u',') {
            m_tok = {c == u'(' ? Tok::LParen : c == u')' ? Tok::RParen : Tok::Comma, QString(c)};
            ++m_pos;
        } else if (c == u'=' || c == u'<' || c == u'>') {
            QString op(c);
            ++m_pos;
            // Takes a second character only for '=' after any operator, or '>' after '<', so "<>",
            // "<=" and ">=" form one token.
            if (m_pos < m_s.size() && (m_s[m_pos] == u'=' || (c == u'<' && m_s[m_pos] == u'>'))) {
                op.append(m_s[m_pos]);
                ++m_pos;
            }
            m_tok = {Tok::Op, op};
        } else {
            // Any other character, including '-', '+' and '!', stops the parse here.
            throw RanvekoError(u"Invalid filter expression character: '%1'"_s.arg(c));
        }
    }

    // Only a reference is held, so the text must outlive the Lexer.
    const QString &m_s;
    qsizetype m_pos = 0;
    Token m_tok;
};

// Renders a token for error messages; End becomes "nothing", and other tokens are quoted without
// restoring escapes.
QString describe(const Token &t)
{
    switch (t.kind) {
    case Tok::End:
        return u"nothing"_s;
    case Tok::String:
        return u"'"_s + t.text + u"'"_s;
    default:
        return u"'"_s + t.text + u"'"_s;
    }
}

// A value during evaluation: a view into row data where possible, so that
// prefix tests on a large table allocate nothing.
struct Value
{
    // Null comes from a null field value, and Number also carries the 1/0 results of boolean
    // nodes.
    enum Kind { Null, Text, Number } kind = Null;
    QStringView text;
    QString owned;
    double number = 0;

    // Does not own the text, so whatever it views must stay alive while the value is used.
    static Value ofText(QStringView v) { return {Text, v, {}, 0}; }
    static Value ofOwned(QString s)
    {
        // The view points at the value's own string, so the result carries its text with it.
        Value v{Text, {}, std::move(s), 0};
        v.text = v.owned;
        return v;
    }
};

} // namespace

struct FilterExpression::Node
{
    // field indexes both the field list and each row; constText, constNumber and constIsNumber
    // serve Const; op serves Compare; negate turns IS NULL into IS NOT NULL; args owns the
    // children.
    enum Kind { Field, Const, Substring, Upper, Lower, Trim, Compare, IsNull, And, Or, Not } kind;
    int field = -1;
    FieldType fieldType = FieldType::String;
    QString constText;
    double constNumber = 0;
    bool constIsNumber = false;
    QString op;
    bool negate = false;
    std::vector<std::unique_ptr<Node>> args;

    explicit Node(Kind k) : kind(k) {}

    Value eval(const QList<QVariant> &row) const
    {
        switch (kind) {
        case Field: {
            // The index came from the field list at parse time, so the row must have at least that
            // many entries.
            const QVariant &v = row.at(field);
            if (v.isNull())
                return {};
            // String fields are assumed to hold a QString, which is viewed in place instead of
            // copied.
            if (fieldType == FieldType::String) {
                // The QVariant keeps the string alive for the whole evaluation.
                const QString *s = static_cast<const QString *>(v.constData());
                return Value::ofText(*s);
            }
            return {Value::Number, {}, {}, v.toDouble()};
        }
        case Const:
            if (constIsNumber)
                return {Value::Number, {}, {}, constNumber};
            return Value::ofText(constText);
        // Positions are 1-based: SUBSTRING('Hello', 2, 3) gives start 1 and length 3, which is
        // "ell". A number operand is first turned into text, so 123.5 becomes "123.5".
        case Substring: {
            Value s = args[0]->eval(row);
            if (s.kind == Value::Null)
                return s;
            if (s.kind == Value::Number)
                s = Value::ofOwned(QString::number(s.number));
            // A Null or Text start argument reads as number 0, giving start -1, which the clamp
            // below moves to 0.
            qsizetype start = count(args[1]->eval(row).number) - 1;
            qsizetype len = s.text.size();
            if (args.size() > 2)
                len = count(args[2]->eval(row).number);
            // Clamping keeps out-of-range arguments harmless: SUBSTRING('abc', 10) gives start 9,
            // clamped to 3, and length 0, so the result is empty.
            start = std::clamp<qsizetype>(start, 0, s.text.size());
            len = std::clamp<qsizetype>(len, 0, s.text.size() - start);
            // An owned source dies when s goes out of scope, so the slice must be copied into an
            // owned string too.
            if (!s.owned.isNull())
                return Value::ofOwned(s.owned.mid(start, len));
            return Value::ofText(s.text.mid(start, len));
        }
        case Upper:
        case Lower:
        case Trim: {
            const Value s = args[0]->eval(row);
            // Null and Number operands pass through unchanged, so UPPER on a numeric field still
            // compares numerically.
            if (s.kind != Value::Text)
                return s;
            if (kind == Trim)
                return Value::ofOwned(s.text.trimmed().toString());
            return Value::ofOwned(kind == Upper ? s.text.toString().toUpper() : s.text.toString().toLower());
        }
        case Compare: {
            const Value a = args[0]->eval(row);
            const Value b = args[1]->eval(row);
            // A Null operand makes every comparison false, "<>" included; only IS NULL tests for
            // nulls.
            if (a.kind == Value::Null || b.kind == Value::Null)
                return {Value::Number, {}, {}, 0};
            int c = 0;
            if (a.kind == Value::Number && b.kind == Value::Number)
                c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
            else if (a.kind == Value::Text && b.kind == Value::Text)
                c = a.text.compare(b.text);
            else
                c = TextCompare::compareNumbers(a.kind == Value::Number ? a.number : a.text.toDouble(),
                                                b.kind == Value::Number ? b.number : b.text.toDouble());
            bool r = false;
            if (op == u"=")
                r = c == 0;
            else if (op == u"<>")
                r = c != 0;
            else if (op == u"<")
                r = c < 0;
            else if (op == u">")
                r = c > 0;
            else if (op == u"<=")
                r = c <= 0;
            else
                r = c >= 0;
            return {Value::Number, {}, {}, r ? 1.0 : 0.0};
        }
        case IsNull: {
            const bool isNull = args[0]->eval(row).kind == Value::Null;
            // The inequality acts as XOR: a null value with negate set gives 0.
            return {Value::Number, {}, {}, (isNull != negate) ? 1.0 : 0.0};
        }
        case And:
        case Or: {
            // A chain of AND (OR) is one node, so its length adds no depth.
            const bool stopAt = kind == Or;
            for (const auto &a : args) {
                if (a->truth(row) == stopAt)
                    return {Value::Number, {}, {}, stopAt ? 1.0 : 0.0};
            }
            return {Value::Number, {}, {}, stopAt ? 0.0 : 1.0};
        }
        case Not:
            // NOT uses truth, so it inverts a Text or Null operand to 1.
            return {Value::Number, {}, {}, args[0]->truth(row) ? 0.0 : 1.0};
        }
        return {};
    }

    // A position or a length as a count: a number from a file or a literal can
    // be far beyond any text (or not a number at all), and converting that to
    // an integer is undefined.
    static qsizetype count(double n)
    {
        // NaN has no integer value at all, so it becomes 0; any other value is clamped to ±1e9,
        // and 1e20, for example, turns into 1e9 before Substring clamps it to the text.
        if (std::isnan(n))
            return 0;
        return qsizetype(std::clamp(n, -1e9, 1e9));
    }

    // Only a nonzero Number is true, so a Text or Null result counts as false.
    bool truth(const QList<QVariant> &row) const
    {
        const Value v = eval(row);
        return v.kind == Value::Number && v.number != 0;
    }

    // These kinds are the ones that produce 1 or 0; parse requires the root to be one of them,
    // which rejects a bare field or constant.
    bool isBoolean() const { return kind == Compare || kind == IsNull || kind == And || kind == Or || kind == Not; }
};

namespace {

using NodePtr = std::unique_ptr<FilterExpression::Node>;
using Node = FilterExpression::Node;

// Recursive descent with one method per precedence level; m_depth counts the nesting in progress.
class Parser
{
public:
    // The field list is referenced, not copied, and must outlive parsing.
    Parser(const QString &text, const FieldList &fields) : m_lex(text), m_fields(fields) {}

    NodePtr parse()
    {
        NodePtr n = parseOr();
        // Input left after a complete expression, as in "a = 1 b", is an error rather than being
        // ignored.
        if (m_lex.peek().kind != Tok::End)
            throw RanvekoError(u"Filter expression incorrectly terminated"_s);
        if (!n->isBoolean())
            throw RanvekoError(u"Incorrectly formed filter expression"_s);
        return n;
    }

private:
    bool isWord(const char16_t *w) const
    {
        // The match ignores case and also catches bracketed names, so [NOT] reads as the keyword.
        return m_lex.peek().kind == Tok::Name && m_lex.peek().text.compare(QStringView(w), Qt::CaseInsensitive) == 0;
    }

    NodePtr binary(Node::Kind k, NodePtr a, NodePtr b)
    {
        auto n = std::make_unique<Node>(k);
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    // Builds one flat node for a whole AND or OR chain, and returns a single operand unwrapped, so
    // "a = 1" stays a Compare node.
    NodePtr chain(Node::Kind k, const char16_t *word, NodePtr (Parser::*operand)())
    {
        NodePtr first = (this->*operand)();
        if (!isWord(word))
            return first;
        auto n = std::make_unique<Node>(k);
        n->args.push_back(std::move(first));
        while (isWord(word)) {
            m_lex.take();
            n->args.push_back((this->*operand)());
        }
        return n;
    }

    NodePtr parseOr() { return chain(Node::Or, u"OR", &Parser::parseAnd); }
    NodePtr parseAnd() { return chain(Node::And, u"AND", &Parser::parseNot); }

    // Every nesting (parentheses, function arguments, NOT) passes through
    // here, so the limit bounds the parser's recursion and the depth of the
    // tree, which evaluation and destruction walk recursively too.
    NodePtr parseNot()
    {
        // Past 256 nested levels the expression is rejected with the generic error message.
        if (m_depth >= kMaxDepth)
            throw RanvekoError(u"Incorrectly formed filter expression"_s);
        ++m_depth;
        NodePtr n;
        if (isWord(u"NOT")) {
            m_lex.take();
            n = std::make_unique<Node>(Node::Not);
            // Recursing through parseNot makes each repeated NOT count toward the depth limit.
            n->args.push_back(parseNot());
        } else {
            n = parseCompare();
        }
        --m_depth;
        return n;
    }

    NodePtr parseCompare()
    {
        NodePtr a = parsePrimary();
        // Only one operator is taken, so "a < b < c" leaves the second "<" unread and parse
        // reports incorrect termination.
        if (m_lex.peek().kind == Tok::Op) {
            const QString op = m_lex.take().text;
            NodePtr n = binary(Node::Compare, std::move(a), parsePrimary());
            n->op = op;
            return n;
        }
        if (isWord(u"IS")) {
            m_lex.take();
            auto n = std::make_unique<Node>(Node::IsNull);
            if (isWord(u"NOT")) {
                m_lex.take();
                n->negate = true;
            }
            // After IS only NULL or NOT NULL may follow; anything else throws.
            if (!isWord(u"NULL"))
                throw RanvekoError(u"NULL only allowed with '=' and '<>'"_s);
            m_lex.take();
            n->args.push_back(std::move(a));
            return n;
        }
        return a;
    }

    void expect(Tok kind, const char16_t *what)
    {
        if (m_lex.peek().kind != kind)
            throw RanvekoError(u"'%1' expected but %2 found"_s.arg(QStringView(what), describe(m_lex.peek())));
        m_lex.take();
    }

    NodePtr parseFunction(Node::Kind k, int minArgs, int maxArgs)
    {
        auto n = std::make_unique<Node>(k);
        expect(Tok::LParen, u"(");
        for (;;) {
            // Each argument is a full OR expression, so a comparison can be an argument; empty
            // parentheses fail in parsePrimary with "Expression expected".
            n->args.push_back(parseOr());
            if (m_lex.peek().kind != Tok::Comma)
                break;
            m_lex.take();
        }
        expect(Tok::RParen, u")");
        // The argument count is checked only after the closing parenthesis, as in SUBSTRING with
        // one argument.
        if (int(n->args.size()) < minArgs || int(n->args.size()) > maxArgs)
            throw RanvekoError(u"Incorrectly formed filter expression"_s);
        return n;
    }

    NodePtr parsePrimary()
    {
        // The reference is only valid until the next take, which replaces the token.
        const Token &t = m_lex.peek();
        switch (t.kind) {
        case Tok::LParen: {
            m_lex.take();
            NodePtr n = parseOr();
            expect(Tok::RParen, u")");
            return n;
        }
        case Tok::String: {
            auto n = std::make_unique<Node>(Node::Const);
            n->constText = m_lex.take().text;
            return n;
        }
        case Tok::Number: {
            auto n = std::make_unique<Node>(Node::Const);
            bool ok = false;
            // The number is converted before take because take replaces the token that t refers
            // to.
            n->constNumber = m_lex.peek().text.toDouble(&ok);
            if (!ok)
                throw RanvekoError(u"Constant out of range"_s);
            n->constIsNumber = true;
            m_lex.take();
            return n;
        }
        case Tok::Name: {
            static const struct { const char16_t *name; Node::Kind kind; int minArgs, maxArgs; } functions[] = {
                {u"SUBSTRING", Node::Substring, 2, 3},
                {u"UPPER", Node::Upper, 1, 1},
                {u"LOWER", Node::Lower, 1, 1},
                {u"TRIM", Node::Trim, 1, 1},
            };
            // Function names are checked before fields, so a field sharing a function name cannot
            // be referenced, even in brackets.
            for (const auto &f : functions) {
                if (isWord(f.name)) {
                    m_lex.take();
                    if (m_lex.peek().kind == Tok::LParen)
                        return parseFunction(f.kind, f.minArgs, f.maxArgs);
                    throw RanvekoError(u"'(' expected but %1 found"_s.arg(describe(m_lex.peek())));
                }
            }
            const QString name = m_lex.take().text;
            auto n = std::make_unique<Node>(Node::Field);
            // Names match ignoring case, and with duplicate names the first field in the list
            // wins.
            for (int i = 0; i < m_fields.size(); ++i) {
                if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                    n->field = i;
                    n->fieldType = m_fields[i].type;
                    return n;
                }
            }
            throw RanvekoError(u"Field '%1' not found"_s.arg(name));
        }
        default:
            throw RanvekoError(u"Expression expected but %1 found"_s.arg(describe(t)));
        }
    }

    static constexpr int kMaxDepth = 256;

    Lexer m_lex;
    const FieldList &m_fields;
    int m_depth = 0;
};

} // namespace

// Parsing happens eagerly here, so a malformed expression throws before any FilterExpression
// exists.
FilterExpression::FilterExpression(const QString &text, const FieldList &fields)
    : m_root(Parser(text, fields).parse())
{
}

FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;

bool FilterExpression::matches(const QList<QVariant> &values) const
{
    // values must be laid out in the same order as the field list given to the constructor.
    return m_root->truth(values);
}
