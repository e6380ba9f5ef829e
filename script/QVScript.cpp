/*
 * Runs statements, blocks, loops and calls by walking the token list while evaluating, with
 * CScopeStack holding the scopes variables live in and CFunctionTable the token index of each
 * `func` definition's parameter list. A statement reports how it ended as an EScriptSignal:
 * `return` and `break` set m_skip to 1, so the rest of the enclosing block is parsed without
 * effect, and the loop or call that takes the signal lowers m_skip again. Loops jump back to
 * remembered token indexes; a call jumps to the function's "(", binds the arguments, runs the body
 * and jumps back.
 */
#include "script/QVScript.h"

#include "base/io/StreamWrite.h"
#include "console/Console.h"
#include "console/StreamWriteConsole.h"
#include "script/ScriptErrors.h"
#include "script/values/ScriptValue.h"
#include "script/values/ScriptVariable.h"
#include "script/values/ValueHeap.h"
#include "ui/ConsoleControl.h"

// The scopes of a run: the stack of the calls of functions defined with
// `func`, the scope current now (a function value runs in the scope it was
// made in), and the registry of every scope made, which the end of the run
// frees.
class QVScript::CScopeStack {
public:
    // The first scope pushed is the run's outermost one; Pop never removes it.
    CScopeStack() { Push(); }
    ~CScopeStack() { FreeAll(); }

    CScriptVariableScope* current = nullptr;

    void Push() {
        // Each scope is made with the registry; the stack holds one reference per entry, which Pop
        // and FreeAll release.
        CScriptVariableScope* scope = new CScriptVariableScope(&registry);
        scope->AddRef();
        stack.Add(scope);
        current = scope;
    }
    void Pop() {
        if (stack.Count() <= 1)
            throw ERunError(nullptr, Westring("Attempt to exit non-existant scope"));
        CScriptVariableScope* scope = stack.RemoveAt(stack.Count() - 1);
        // The scope below becomes current again; a call of a function value sets current directly
        // and restores it itself, without Push or Pop.
        current = stack.At(stack.Count() - 1);
        scope->ReleaseRef();
    }
    // Frees every variable of every scope, then the scopes; a scope that a
    // value left alive holds goes when that value is freed.
    void FreeAll() {
        // Each registered scope gets an extra reference first, so none is deleted while variables
        // are freed or stack references dropped; the last loop lets go of them.
        TObjectList<CScriptVariableScope> pinned;
        for (int i = 0; i < registry.Count(); i++) {
            pinned.Add(registry.At(i));
            registry.At(i)->AddRef();
        }
        for (int i = 0; i < pinned.Count(); i++)
            pinned.At(i)->FreeVariables();
        while (stack.Count() > 0)
            stack.RemoveAt(stack.Count() - 1)->ReleaseRef();
        current = nullptr;
        for (int i = 0; i < pinned.Count(); i++)
            pinned.At(i)->ReleaseRef();
    }
    // Deletes what the registry still holds (nothing, unless values were
    // kept past the end of the run).
    void DeleteRemaining() {
        // The loop ends only as deleting a scope takes it out of the registry.
        while (registry.Count() > 0)
            delete registry.At(registry.Count() - 1);
    }

    TObjectList<CScriptVariableScope> stack;
    TObjectList<CScriptVariableScope> registry;
};

// The functions defined with `func`: identifier number -> token index of the
// parameter list's "(". The first definition reached stays.
struct TFunctionTableEntry {
    uint32_t identifier;
    uint32_t tokenIndex;
};

class QVScript::CFunctionTable : public TSortedCollection<TFunctionTableEntry, uint32_t> {
public:
    void Define(uint32_t identifier, uint32_t tokenIndex) {
        if (Find(&identifier))
            return;
        Insert(new TFunctionTableEntry{identifier, tokenIndex});
    }
    TFunctionTableEntry* Lookup(uint32_t identifier) { return Find(&identifier); }

protected:
    const uint32_t* KeyOf(const TFunctionTableEntry* entry) override { return &entry->identifier; }
    // Compared rather than subtracted: the difference of two uint32_t values would wrap.
    int CompareKeys(const uint32_t* a, const uint32_t* b) override { return *a < *b ? -1 : (*a > *b ? 1 : 0); }
};

namespace {

// Type keywords of parameter lists and the type code each asks for.
int TypeOfKeyword(uint32_t keyword) {
    // -1 for any keyword that names no type; both parameter readers raise "Unexpected keyword" on
    // it.
    switch (keyword) {
    case KeywordBool: return ScriptBool;
    case KeywordInt: return ScriptInt;
    case KeywordTimestamp: return ScriptTimestamp;
    case KeywordReal: return ScriptReal;
    case KeywordString: return ScriptString;
    case KeywordFunc: return ScriptFunc;
    case KeywordList: return ScriptList;
    case KeywordMap: return ScriptMap;
    default: return -1;
    }
}

// Keeps the skip counter raised for a parse without effect.
class CSkipScope {
public:
    // Lowered in the destructor, so a parse error thrown while skipping still restores m_skip.
    explicit CSkipScope(int32_t& skip) : m_skip(skip) { m_skip++; }
    ~CSkipScope() { m_skip--; }
    CSkipScope(const CSkipScope&) = delete;
    CSkipScope& operator=(const CSkipScope&) = delete;

private:
    int32_t& m_skip;
};

}  // namespace

QVScript::QVScript(const WestringStore& sources, IStreamWrite* output)
    : CScriptTokenizer(sources), m_scopes(new CScopeStack()), m_functions(new CFunctionTable()), m_output(output) {
    // EvalCall takes an identifier below BuiltinCount as a row of BuiltinTable, so the builtin
    // names are interned first, in table order.
    RegisterBuiltins();
    m_argsIdentifier = Identifiers().Intern(Westring("args"));
    m_stdinIdentifier = Identifiers().Intern(Westring("stdin"));
    // Without an output given, the console writer is made here; the destructor closes and deletes
    // whichever is held.
    if (!m_output)
        m_output = new CStreamWriteConsole(Console);
}

QVScript::~QVScript() {
    m_return.Release();
    delete m_functions;
    delete m_scopes;
    if (m_output)
        m_output->Close();
    delete m_output;
}

void QVScript::RegisterBuiltins() {
    for (int i = 0; i < BuiltinCount; i++)
        Identifiers().Intern(Westring(BuiltinTable[i].name));
}

void QVScript::RunError(CToken* token, const Westring& message) {
    throw ERunError(token, message);
}

void QVScript::JumpTo(int index) {
    SetTokenCursor(index);
    m_end = index >= TokenCount();
}

void QVScript::Advance() {
    if (!NextToken())
        m_end = true;
}

void QVScript::Expect(int kind) {
    // The error names the expected kind at the current token; the cursor moves only on a match.
    if (Current()->kind != kind)
        throw EParserError(*Current(), Westring(TokenKindName(kind)) + Westring(" expected"));
    Advance();
}

void QVScript::ExpectKeyword(int keyword) {
    if (!Current()->IsKeyword(keyword)) {
        throw EParserError(*Current(), Westring("'") + *Keywords().At(keyword) + Westring("' expected"));
    }
    Advance();
}

void QVScript::FreeAllScopes() {
    m_scopes->FreeAll();
}

void QVScript::DeleteRemainingScopes() {
    m_scopes->DeleteRemaining();
}

CScriptVariableScope* QVScript::CurrentScope() const {
    return m_scopes->current;
}

CScriptVariable* QVScript::GetVariable(uint32_t identifier) {
    return m_scopes->current->GetVariable(identifier);
}

void QVScript::DeclareVariable(uint32_t identifier, const ValueHandle& value) {
    m_scopes->current->SetVariable(identifier, value);
}

void QVScript::CheckUserBreak() {
    // The budget counts down once per check: with a budget of 2 the third check requests the
    // break, and the budget, now -1, is no longer counted.
    if (statementBudget >= 0 && statementBudget-- == 0)
        UserAbortState = UserAbortRequested;
    if (UserAbortState == UserAbortRequested)
        RunError(Current(), Westring("User Break"));
}

void QVScript::CheckArgCount(int count, int required) {
    if (count != required) {
        Estring text;
        text.Format("Incorrect number of arguments, %d required", required);
        RunError(Current(), Westring(text));
    }
}

void QVScript::CheckArgRange(int count, int minimum, int maximum) {
    if (count < minimum || count > maximum) {
        Estring text;
        text.Format("Incorrect number of arguments, %d to %d required", minimum, maximum);
        RunError(Current(), Westring(text));
    }
}

void QVScript::CheckTextLength(int64_t length, CToken* token) {
    if (length > MaxTextLength)
        RunError(token ? token : Current(), Westring("Text too long"));
}

int QVScript::ExecStatement() {
    // Blocks and func definitions return before the break check, so they neither count against the
    // statement budget nor stop the run themselves.
    CheckScriptNesting();
    CToken* token = Current();
    if (token->kind == TokenOpenBrace)
        return ExecBlock();
    if (token->IsKeyword(KeywordFunc)) {
        ExecFunctionDefinition();
        return SignalNone;
    }
    CheckUserBreak();
    if (token->kind == TokenKeyword) {
        int result;
        switch (token->number) {
        case KeywordIf: return ExecIf();
        case KeywordWhile:
        case KeywordDo:
        case KeywordFor:
            result = token->number == KeywordWhile ? ExecWhile() : token->number == KeywordDo ? ExecDo() : ExecFor();
            // A live break set m_skip to 1 and ended the loop; lowering it here consumes the break
            // so the statements after the loop run. A return passes on with m_skip still raised.
            if (result == SignalBreak) {
                m_skip--;
                result = SignalNone;
            }
            return result;
        case KeywordReturn:
            Advance();
            if (Current()->kind != TokenSemicolon) {
                // Parsed even while skipping, to move past it, but kept only when live.
                ValueHandle value = EvalExpression();
                if (m_skip == 0)
                    m_return = value;
            }
            Expect(TokenSemicolon);
            if (m_skip == 0) {
                // Set, not raised: m_skip was 0, and from here the rest of the function's body is
                // parsed without effect until EvalCall lowers it.
                m_skip = 1;
                return SignalReturn;
            }
            return SignalNone;
        case KeywordBreak:
            Advance();
            Expect(TokenSemicolon);
            if (m_skip == 0) {
                m_skip = 1;
                return SignalBreak;
            }
            return SignalNone;
        default: throw EParserError(*token, Westring("Unexpected keyword"));
        }
    }
    EvalExpressionList();
    Expect(TokenSemicolon);
    return SignalNone;
}

int QVScript::ExecBlock() {
    Expect(TokenOpenBrace);
    int result = SignalNone;
    while (Current()->kind != TokenCloseBrace) {
        // Reaching the end of the tokens inside a block raises the missing-brace error through
        // Expect.
        if (Current()->kind == TokenEnd)
            Expect(TokenCloseBrace);
        // Only a live statement's signal is kept; after one signals, m_skip is above zero, so the
        // rest are parsed only and the block returns that signal.
        if (m_skip == 0)
            result = ExecStatement();
        else
            ExecStatement();
    }
    Expect(TokenCloseBrace);
    return result;
}

int QVScript::ExecIf() {
    Advance();
    // Taken before the condition: when already skipping, both branches are parsed only and no
    // signal can come out.
    bool skipping = m_skip > 0;
    ValueHandle condition = EvalCondition();
    int result = SignalNone;
    bool taken = false;
    if (skipping) {
        ExecStatement();
    } else {
        taken = ToLogical(*condition);
        if (taken) {
            result = ExecStatement();
        } else {
            CSkipScope skip(m_skip);
            ExecStatement();
        }
    }
    if (Current()->IsKeyword(KeywordElse)) {
        Advance();
        if (skipping) {
            ExecStatement();
        } else if (taken) {
            // Raised by one and lowered again, so that a signal the taken
            // branch gave stays in force after the else branch.
            CSkipScope skip(m_skip);
            ExecStatement();
        } else {
            result = ExecStatement();
        }
    }
    return result;
}

int QVScript::StraySignal(int result) const {
    // A break inside a called function is not consumed by the call: it
    // leaves the body skipping, and the loop around the call takes it.
    return result == SignalNone && m_skip > 0 ? int(SignalBreak) : result;
}

int QVScript::ExecWhile() {
    Advance();
    // While skipping, the condition and body are parsed once, only to move the cursor past them.
    if (m_skip > 0) {
        EvalCondition();
        ExecStatement();
        return SignalNone;
    }
    // Each iteration jumps back here, evaluates the condition again and runs the body again.
    int conditionIndex = TokenCursor();
    for (;;) {
        JumpTo(conditionIndex);
        CheckUserBreak();
        ValueHandle condition = EvalCondition();
        if (!ToLogical(*condition)) {
            // After a false condition the cursor is still at the body; parsing it once without
            // effect leaves the cursor after the loop.
            CSkipScope skip(m_skip);
            ExecStatement();
            return SignalNone;
        }
        int result = StraySignal(ExecStatement());
        if (result != SignalNone)
            return result;
    }
}

int QVScript::ExecDo() {
    Advance();
    int start = TokenCursor();
    if (m_skip > 0) {
        ExecStatement();
        ExpectKeyword(KeywordWhile);
        EvalCondition();
        Expect(TokenSemicolon);
        return SignalNone;
    }
    int result;
    for (;;) {
        JumpTo(start);
        CheckUserBreak();
        result = StraySignal(ExecStatement());
        ExpectKeyword(KeywordWhile);
        if (result != SignalNone) {
            // After a signal the condition is not evaluated, only parsed to reach the closing
            // semicolon.
            CSkipScope skip(m_skip);
            EvalCondition();
            break;
        }
        ValueHandle condition = EvalCondition();
        if (!ToLogical(*condition))
            break;
    }
    Expect(TokenSemicolon);
    return result;
}

int QVScript::ExecFor() {
    Advance();
    Expect(TokenOpenParen);
    int headerIndex = TokenCursor();
    bool skipping = m_skip > 0;
    ValueHandle target;
    ValueHandle collection;
    bool overCollection = false;
    int conditionIndex = -1;
    int stepIndex = -1;
    // The same expression is the initialiser of a counted loop and the assignment target of an
    // iteration; it is evaluated once, here.
    if (Current()->kind != TokenSemicolon)
        target = EvalExpressionList();
    if (Current()->kind == TokenColon) {
        overCollection = true;
        Advance();
        collection = EvalExpressionList();
        Expect(TokenCloseParen);
    } else {
        if (Current()->kind != TokenSemicolon)
            RunError(Current(), Westring("Syntax error in for condition"));
        Advance();
        if (Current()->kind != TokenSemicolon) {
            conditionIndex = TokenCursor();
            // Condition and step are parsed here only to find where they start; the loop jumps
            // back to evaluate them on each pass.
            CSkipScope skip(m_skip);
            EvalExpressionList();
        }
        Expect(TokenSemicolon);
        if (Current()->kind != TokenCloseParen) {
            stepIndex = TokenCursor();
            CSkipScope skip(m_skip);
            EvalExpressionList();
        }
        Expect(TokenCloseParen);
    }
    int bodyIndex = TokenCursor();
    if (skipping) {
        ExecStatement();
        return SignalNone;
    }
    if (!overCollection) {
        for (;;) {
            CheckUserBreak();
            bool go = true;
            // Without a condition the loop goes on until a break, a return, an error or the user
            // break.
            if (conditionIndex >= 0) {
                JumpTo(conditionIndex);
                ValueHandle condition = EvalExpressionList();
                go = ToLogical(*condition);
            }
            JumpTo(bodyIndex);
            if (!go)
                break;
            int result = StraySignal(ExecStatement());
            if (result != SignalNone)
                return result;
            if (stepIndex >= 0) {
                JumpTo(stepIndex);
                EvalExpressionList();
            }
        }
    } else {
        int cursor = 0;
        // The cursor is the collection's iteration position; an empty element from IterateNext
        // ends the loop.
        collection->BeginIteration(cursor);
        for (;;) {
            CheckUserBreak();
            ValueHandle element = collection->IterateNext(cursor);
            if (!element)
                break;
            // The error is raised after jumping back to the header, so it points at the target
            // expression.
            if (!target || !target->AssignThrough(element)) {
                JumpTo(headerIndex);
                RunError(Current(), Westring("Expression must be assignable for list iterator"));
            }
            JumpTo(bodyIndex);
            int result = StraySignal(ExecStatement());
            if (result != SignalNone)
                return result;
        }
    }
    // Past the body: parsed once without effect from its start.
    JumpTo(bodyIndex);
    CSkipScope skip(m_skip);
    ExecStatement();
    return SignalNone;
}

void QVScript::ParseParameterList() {
    Expect(TokenOpenParen);
    if (Current()->kind == TokenCloseParen) {
        Advance();
        return;
    }
    for (;;) {
        if (Current()->kind == TokenKeyword) {
            if (TypeOfKeyword(Current()->number) < 0)
                RunError(Current(), Westring("Unexpected keyword: ") + *Keywords().At(int(Current()->number)));
            Advance();
        }
        Expect(TokenIdentifier);
        if (Current()->kind != TokenComma)
            break;
        Advance();
    }
    Expect(TokenCloseParen);
}

void QVScript::ExecFunctionDefinition() {
    ExpectKeyword(KeywordFunc);
    CToken* name = Current();
    Expect(TokenIdentifier);
    // The index of the parameter list's "(", where every call of this name resumes.
    uint32_t index = uint32_t(TokenCursor());
    {
        // The definition runs nothing: parameters and body are parsed without effect, and
        // parameter types are checked only when called.
        CSkipScope skip(m_skip);
        ParseParameterList();
        ExecBlock();
    }
    m_functions->Define(name->number, index);
}

void QVScript::ParseArguments(TArgumentStore& args) {
    Expect(TokenOpenParen);
    if (Current()->kind != TokenCloseParen) {
        for (;;) {
            CToken* start = Current();
            ValueHandle value = EvalExpression();
            if (m_skip == 0) {
                // An expression that gives no handle becomes an undefined value, so every argument
                // has a value and a source token.
                if (!value)
                    value = new CScriptValue();
                // EvalCall uses this token to place a type mismatch at the argument itself.
                value->SetSourceToken(start);
                args.Add(value);
            }
            if (Current()->kind != TokenComma)
                break;
            Advance();
        }
    }
    Expect(TokenCloseParen);
}

ValueHandle QVScript::CallBuiltin(uint32_t row, TArgumentStore& args, const CToken& call) {
    m_builtinRow = row;
    const TBuiltinRow& builtin = BuiltinTable[row];
    ValueHandle result;
    try {
        result = (this->*builtin.handler)(args);
    } catch (EScriptError&) {
        // Script errors carry their own place already and go on unchanged.
        throw;
    } catch (EError& error) {
        // A builtin's own failure (a file it could not make, ...) is an error
        // of the script like any other: it names the call's place.
        throw ERunError(&call, error.GetText());
    }
    // A builtin that returns no handle yields an undefined value, so callers always receive one.
    if (!result)
        result = new CScriptValue();
    return result;
}

ValueHandle QVScript::EvalCall() {
    CToken* name = Current();
    uint32_t identifier = name->number;
    Advance();
    CToken* open = Current();
    // Identifiers below BuiltinCount are builtin rows; while skipping, any name's arguments are
    // parsed without looking the name up, so an unknown function in an untaken branch raises
    // nothing.
    if (identifier < uint32_t(BuiltinCount) || m_skip > 0) {
        TArgumentStore args;
        ParseArguments(args);
        if (m_skip > 0)
            return ValueHandle();
        return CallBuiltin(identifier, args, *name);
    }
    TAutoPtr<TFunctionRef> binding;
    uint32_t tokenIndex;
    // A variable of that name comes before a `func` definition of it.
    CScriptVariable* variable = m_scopes->current->FindVariable(identifier);
    if (variable) {
        if (variable->GetType() != ScriptFunc)
            RunError(name, Westring("Attempt to call a non function value"));
        // Held for the call: the function may drop the value it runs from.
        binding = variable->GetFunction();
        if (!binding)
            RunError(name, Westring("Attempt to call a non function value"));
        tokenIndex = binding->tokenIndex;
    } else {
        TFunctionTableEntry* entry = m_functions->Lookup(identifier);
        if (!entry)
            RunError(name, Westring("Unknown function"));
        tokenIndex = entry->tokenIndex;
    }
    TArgumentStore args;
    ParseArguments(args);
    // The break and nesting checks come after the arguments are evaluated, in the caller's scope.
    CheckUserBreak();
    CheckScriptNesting();

    // Saved after the call's ")", where the caller resumes once the body ends.
    int saved = TokenCursor();
    CScriptVariableScope* savedScope = m_scopes->current;
    JumpTo(int(tokenIndex));
    // A function value runs in the scope it was made in and declares its parameters there; a named
    // function gets a new scope of its own.
    if (binding)
        m_scopes->current = binding->scope;
    else
        m_scopes->Push();

    Expect(TokenOpenParen);
    int count = 0;
    if (Current()->kind != TokenCloseParen) {
        for (;;) {
            // More parameters than arguments: the error is placed at the call's "(".
            if (count >= args.Count())
                RunError(open, Westring("Incorrect number of parameters"));
            int type = -1;
            if (Current()->kind == TokenKeyword) {
                type = TypeOfKeyword(Current()->number);
                if (type < 0)
                    RunError(Current(), Westring("Unexpected keyword: ") + *Keywords().At(int(Current()->number)));
                Advance();
            }
            CToken* parameter = Current();
            Expect(TokenIdentifier);
            ValueHandle argument = *args.CellAt(count);
            // A typed parameter converts an argument of another type; a result still of another
            // type (undefined when the pair does not convert) is a mismatch, placed at the
            // argument or else the call's "(".
            if (type >= 0 && argument->GetType() != type) {
                CToken* at = argument->GetSourceToken();
                ValueHandle converted = ConvertValue(*argument, type);
                if (converted->GetType() != type)
                    RunError(at ? at : open, Westring("Type mismatch"));
                argument = converted;
            }
            DeclareVariable(parameter->number, argument);
            count++;
            if (Current()->kind != TokenComma)
                break;
            Advance();
        }
    }
    if (count != args.Count())
        RunError(Current(), Westring("Incorrect number of parameters"));
    Expect(TokenCloseParen);

    // Cleared first so a body that ends without `return` does not hand back an older call's value.
    m_return.Release();
    int result = ExecBlock();
    if (result == SignalReturn)
        m_skip--;
    // A function without a returned value gives an undefined value.
    ValueHandle value = m_return ? m_return : ValueHandle(new CScriptValue());
    m_return.Release();
    JumpTo(saved);
    if (binding)
        m_scopes->current = savedScope;
    else
        m_scopes->Pop();
    return value;
}
