// The compiler front: the header, parameters, constants, local variables and the statement loop,
// read by small state machines over the program's tokens. Every reader holds the set of token
// kinds allowed next; a token outside it is a syntax error, and the first error ends the compile.
#include <vector>

#include "core/kwRTTIClasses.h"
#include "platform/base/strings.h"
#include "platform/text/currency.h"
#include "script/compiler/vqClassProgram.h"
#include "script/statements/vqExpr.h"
#include "script/values/vqClassValue.h"
#include "script/values/vqValue.h"

namespace quillary {

namespace {

constexpr Integer kParameterSlot = vqctParameter;
constexpr Integer kConstantSlot = vqctConstant;
constexpr Integer kLocalVarSlot = vqctLocalVariable;

// Files aNode in aProgram's slot aChildType.
void Attach(TvqRelative* aNode, TvqProgram* aProgram, Integer aChildType) {
  // The child type is set before the parent, because a parent files a child by its type when the
  // child is added. In the other order the node would arrive without its slot.
  aNode->SetTheChildType(aChildType);
  aNode->SetParent(aProgram);
}

}  // namespace

// program -> ("procedure" | "function") name rest
void TvqProgram::Compile(bool aOptimized, bool aSignatureOnly) {
  // A compile started while one is running, for example from a handler of FBeforeCompile or
  // FAfterCompile, returns at once. The flag is still set during both events, as the scope object
  // below lives until the method ends.
  if (FCompiling) return;
  if (aOptimized && FCompiled && !FSourceModified) return;
  // The guard clears FCompiling on every way out, including the early return after an abort and an
  // exception. A flag left set would turn each later Compile into a no-op.
  struct TCompilingScope {
    explicit TCompilingScope(bool& aFlag) : Flag(aFlag) { Flag = true; }
    ~TCompilingScope() { Flag = false; }
    bool& Flag;
  } compiling(FCompiling);

  Reset(true);
  FCompileSignatureOnly = aSignatureOnly;
  // An abort returns after Reset(true) has already run, and FAfterCompile is not called in that
  // case.
  if (FBeforeCompile) {
    bool abort = false;
    FBeforeCompile(this, abort);
    if (abort) return;
  }
  // The parser reads the whole text before the header is looked at. If it reports errors, they are
  // copied to the program as errors of code 10, and neither ReadHeader nor Build runs.
  FParser->Read(GetSource());
  if (FParser->SyntaxErrorCount() > 0) {
    for (Integer i = 0; i < FParser->SyntaxErrorCount(); ++i)
      TokenToSyntaxError(FParser->GetSyntaxErrorForIndex(i), TvqTokens(), 10);
  } else {
    TvqToken* name = ReadHeader();
    // A nil name does not by itself mean an error. For a text without tokens ReadHeader answers
    // nil and files nothing, so Build still runs; its first read finds no token and no previous
    // one, and files error 12 without a position.
    if (!GetSyntaxError()) Build(this, name);
  }
  if (FCompiled)
    FIsFunctionType = FProgramType == ttFunction;
  else
    Reset(false);
  if (FAfterCompile) FAfterCompile(this);
}

// A text without any token ends the header silently; the body then finds the end of the source.
TvqToken* TvqProgram::ReadHeader() {
  TvqToken* token = NextToken();
  if (CheckForError(token, nullptr, TvqTokens{ttFunction, ttProcedure}, 6)) return nullptr;
  FProgramType = token->TokenType() == ttFunction ? ttFunction : ttProcedure;
  token = NextToken();
  if (CheckForError(token, nullptr, TvqTokens{ttIdentifier}, 7)) return nullptr;
  FProgramName = token->AsString();
  return token;
}

// rest -> [params] [":" type] ";" ["const" constants] ["var" variables] "begin" statements "end" ";"
void TvqProgram::Build(TvqProgram* aProgram, TvqToken* aToken) {
  // A procedure may go straight to its semicolon, while a function must continue with parameters
  // or with the colon of its result type.
  TvqTokens expected =
      FProgramType == ttProcedure ? TvqTokens{ttLParen, ttSemiColon} : TvqTokens{ttLParen, ttColon};
  TvqToken* previous = aToken;
  bool success = false;
  while (!GetSyntaxError()) {
    TvqToken* token = NextToken();
    if (CheckForError(token, previous, expected, -1)) break;
    switch (token->TokenType()) {
      case ttLParen:
      case ttColon:
        // ReadParameters also consumes the semicolon that closes the header, so the next token
        // must open a section or the body. The semicolon case below therefore sees just the one
        // after a bare procedure name and the one after the final end.
        ReadParameters(token);
        if (FCompileSignatureOnly) return;
        expected = {ttBegin, ttConst, ttVar};
        break;
      case ttSemiColon:
        // A semicolon after end completes the program. The break leaves only the switch, so the
        // success test below the switch is what ends the loop; tokens after this semicolon are not
        // read.
        if (previous && previous->TokenType() == ttEnd) {
          success = true;
          break;
        }
        expected = {ttBegin, ttConst, ttVar};
        break;
      case ttConst:
        // ReadConstants, ReadLocalVars and ReadStatements each put back the token that stopped
        // them, so this loop reads that begin, var or end again and checks it against the new set.
        ReadConstants();
        expected = {ttBegin, ttVar};
        break;
      case ttVar:
        ReadLocalVars();
        expected = {ttBegin};
        break;
      case ttBegin:
        ReadStatements(this, TvqTokens{ttEnd});
        expected = {ttEnd};
        break;
      case ttEnd:
        expected = {ttSemiColon};
        break;
      default:
        break;
    }
    if (success) break;
    previous = token;
  }
  if (!FCompileSignatureOnly) FCompiled = success && !GetSyntaxError();
}

// params -> "(" group {";" group} ")" | ":" type;  group -> ["const" | "var"] name {"," name} ":" type
void TvqProgram::ReadParameters(TvqToken* aToken) {
  // The type comes after the names, so the names of a group wait here until it is read. For "a, b:
  // Integer" both tokens are held, and the type token then makes two parameters.
  std::vector<TvqToken*> names;
  bool groupVar = false;
  // Tells whether the next type belongs to the function's result or to a group of parameters. It
  // is set when the reader starts at a colon, or when a colon follows the closing parenthesis.
  bool resultPending = false;
  bool headerEnd = false;
  Integer code = -1;
  TvqTokens expected;
  if (aToken->TokenType() == ttLParen) {
    expected = {ttIdentifier, ttConst, ttVar};
  } else {
    resultPending = true;
    expected = {ttType};
    code = 9;
  }
  TvqToken* previous = aToken;
  while (!GetSyntaxError()) {
    TvqToken* token = NextToken();
    if (CheckForError(token, previous, expected, code)) return;
    // The special code holds for one token only. It is set where a type must follow, so that a
    // wrong token there is reported with code 9, and it falls back to -1 after that check.
    code = -1;
    switch (token->TokenType()) {
      case ttIdentifier:
        names.push_back(token);
        expected = {ttColon, ttComma};
        break;
      case ttComma:
        expected = {ttIdentifier};
        break;
      case ttConst:
        groupVar = false;
        expected = {ttIdentifier};
        break;
      case ttVar:
        groupVar = true;
        expected = {ttIdentifier};
        break;
      case ttColon:
        expected = {ttType};
        code = 9;
        if (previous->TokenType() == ttRParen) resultPending = true;
        break;
      case ttType:
        if (resultPending) {
          TvqValue* value = nullptr;
          if (!TokenToValue(token, value)) {
            TokenToSyntaxError(token, TvqTokens(), 2);
            return;
          }
          // The result becomes a variable named Result, held as the statement's result value
          // rather than in the parameter slot. IsAssignable later hands it out under that name.
          SetResultValue(NewObject<TvqVariableValue>(String(u"Result"), value));
          resultPending = false;
          headerEnd = true;
          expected = {ttSemiColon};
        } else {
          for (TvqToken* name : names) {
            // The value is made inside the loop so that each name gets an object of its own. With
            // a shared one, a change to one parameter would show in the others of its group.
            TvqValue* value = nullptr;
            if (!TokenToValue(token, value)) {
              TokenToSyntaxError(token, TvqTokens(), 2);
              return;
            }
            auto* parameter = NewObject<TvqVariableValue>(name->AsString(), value);
            // Value and const parameters are read-only in the body, the holder and what it holds.
            if (!groupVar) {
              parameter->SetIsReadOnly(true);
              value->SetIsReadOnly(true);
            }
            Attach(parameter, this, kParameterSlot);
          }
          expected = {ttRParen, ttSemiColon};
        }
        // Without this the next group would declare the earlier names again: in "a: Integer; b:
        // String" the second type would make another a.
        names.clear();
        break;
      case ttRParen:
        // After the closing parenthesis a procedure's header needs only its semicolon, while a
        // function still owes a colon and its result type.
        if (FProgramType == ttProcedure) {
          headerEnd = true;
          expected = {ttSemiColon};
        } else {
          expected = {ttColon};
        }
        break;
      case ttSemiColon:
        // The semicolon that ends the header returns to Build; one between groups starts afresh.
        // Clearing groupVar makes var hold for a single group: in "var a: Integer; b: Integer" the
        // parameter b is read-only again.
        if (headerEnd) return;
        groupVar = false;
        expected = {ttIdentifier, ttConst, ttVar};
        break;
      default:
        break;
    }
    previous = token;
  }
}

void TvqProgram::AddConstant(const String& aName, TvqValue* aValue) {
  Attach(NewObject<TvqVariableValue>(aName, aValue), this, kConstantSlot);
}

// constants -> {name "=" (["-" | "+"] number | string | constant | enumerated value) ";"}
void TvqProgram::ReadConstants() {
  TvqTokens expected{ttIdentifier};
  TvqToken* previous = nullptr;
  String name;
  bool minus = false;
  while (!GetSyntaxError()) {
    TvqToken* token = NextToken();
    if (CheckForError(token, previous, expected, -1)) return;
    switch (token->TokenType()) {
      case ttIdentifier:
        // An identifier has two roles here. Directly after the equals sign it names an existing
        // constant or enumerated value; otherwise it declares a new constant, whose name is kept
        // until its value has been read.
        if (!previous || previous->TokenType() != ttEqual) {
          if (IsUniqueIdentifier(token)) {
            name = token->AsString();
            expected = {ttEqual};
          } else {
            TokenToSyntaxError(token, TvqTokens(), 0);
          }
        } else {
          TvqValue* value = nullptr;
          TvqFound found;
          // The branch is empty because the lookup has already filled value. System constants are
          // asked first, so they win over an enumerated value of the same name.
          if (vqLookUpSystemConstant(token->AsString(), value)) {
          } else if (IsEnum(token->AsString(), found)) {
            // Release takes the value out of found without freeing it; otherwise the constant
            // would be left with a freed object.
            value = found.Release();
          } else {
            TokenToSyntaxError(token, TvqTokens(), 11);
            break;
          }
          AddConstant(name, value);
          expected = {ttSemiColon};
        }
        break;
      case ttNumber:
      case ttString: {
        TvqValue* value = nullptr;
        if (LiteralToValue(token, value)) {
          if (minus) {
            // The negation is a temporary in the program's bin; the constant only passes through.
            TvqThrowAwayBin* bin = GetThrowAwayBin();
            value->SetThrowAwayBin(bin);
            TvqValue* negated = value->CombineValue(nullptr, ttUnaryMinus);
            // The negated result is copied back into the literal's own value, so the object filed
            // as the constant stays the same: for "-5" the value starts as 5 and holds -5 from
            // here on.
            if (negated) value->SetValue(negated);
            // The constant must outlive the bin's next release, so it leaves the bin here. The
            // temporary is no longer needed and is freed at once; a freed item leaves its bin on
            // its own.
            bin->Remove(value);
            quillary::Free(negated);
          }
          AddConstant(name, value);
        }
        // The sign belongs to one constant. In "a = -1; b = 2" a flag left set would turn b into
        // -2.
        minus = false;
        expected = {ttSemiColon};
        break;
      }
      case ttMinus:
        minus = true;
        expected = {ttIdentifier, ttNumber};
        break;
      case ttPlus:
        expected = {ttIdentifier, ttNumber};
        break;
      case ttEqual:
        expected = {ttIdentifier, ttNumber, ttString, ttMinus, ttPlus};
        break;
      case ttSemiColon:
        expected = {ttIdentifier, ttBegin, ttVar};
        break;
      case ttBegin:
      case ttVar:
        // The section keyword is put back, because Build decides what may follow the constants.
        PriorToken();
        return;
      default:
        break;
    }
    previous = token;
  }
}

// variables -> {name {"," name} ":" type ";"}
void TvqProgram::ReadLocalVars() {
  TvqTokens expected{ttIdentifier};
  TvqToken* previous = nullptr;
  std::vector<TvqToken*> names;
  while (!GetSyntaxError()) {
    TvqToken* token = NextToken();
    if (CheckForError(token, previous, expected, -1)) return;
    switch (token->TokenType()) {
      case ttIdentifier:
        if (IsUniqueIdentifier(token)) {
          names.push_back(token);
          expected = {ttColon, ttComma};
        } else {
          TokenToSyntaxError(token, TvqTokens(), 0);
        }
        break;
      case ttComma:
        expected = {ttIdentifier};
        break;
      case ttColon:
        expected = {ttType};
        break;
      case ttType:
        // Each name gets a separate value of the type, and the variables are attached in the order
        // in which they were written.
        for (TvqToken* name : names) {
          if (GetSyntaxError()) break;
          TvqValue* value = nullptr;
          if (TokenToValue(token, value))
            Attach(NewObject<TvqVariableValue>(name->AsString(), value), this, kLocalVarSlot);
        }
        names.clear();
        expected = {ttSemiColon};
        break;
      case ttSemiColon:
        expected = {ttIdentifier, ttBegin, ttConst};
        break;
      case ttBegin:
      case ttConst:
        PriorToken();
        return;
      default:
        break;
    }
    previous = token;
  }
}

// statements -> [statement] {";" [statement]}, up to a token of aEndTokens
void TvqProgram::ReadStatements(TvqStatement* aParentStatement, TvqTokens aEndTokens) {
  TvqTokens allowed = cStatements;
  while (!GetSyntaxError()) {
    TvqToken* token = NextToken();
    // The end tokens are allowed at every point, so the last statement needs no semicolon before
    // its end token.
    if (CheckForError(token, nullptr, aEndTokens + allowed, -1)) return;
    if (token->TokenType() == ttSemiColon) {
      allowed = cStatements;
    } else if (aEndTokens.Contains(token->TokenType())) {
      // The end token is left for the caller: Build, for one, expects to read the end itself.
      PriorToken();
      return;
    } else if (cStatements.Contains(token->TokenType())) {
      ReadStatement(aParentStatement, token);
      // Two statements must be separated. After one has been read, only a semicolon or an end
      // token is accepted, and the semicolon opens the full set again.
      allowed = {ttSemiColon};
    }
  }
}

void TvqProgram::ReadStatement(TvqStatement* aParentStatement, TvqToken* aToken) {
  TvqNestingScope nesting(*this, aToken);
  // EnterNesting has already seen to the error when the level is too deep, so there is nothing to
  // file here.
  if (!nesting) return;
  TOwned<TvqStatement> statement;
  switch (aToken->TokenType()) {
    case ttIdentifier:
    case ttType:
    case ttLParen: {
      auto* expression = TvqExpression::CreateExpression();
      // The expression may stop at end as well as at a semicolon, which matches the optional
      // semicolon after the last statement.
      expression->SetEndToken({ttSemiColon, ttEnd});
      statement.reset(expression);
      break;
    }
    case ttCase:
    case ttFor:
    case ttIf:
    case ttRepeat:
    case ttWhile:
      if (TvqStatementMaker maker = vqStatementMaker(aToken->TokenType())) statement.reset(maker());
      break;
    default:
      break;
  }
  if (!statement) return;
  // The statement is built before it has a parent, so it cannot find the program by walking up and
  // receives it as an argument. Until it is released to its parent below, the owner frees it if
  // Build throws.
  statement->Build(this, aToken);
  statement.release()->SetParent(aParentStatement);
}

// The level is counted up even when entry is refused. A level equal to cMaxNestingLevel is still
// accepted, and the error is filed only if the program has none yet.
bool TvqProgram::EnterNesting(TvqToken* aToken) {
  ++FNestingLevel;
  if (FNestingLevel <= cMaxNestingLevel) return true;
  if (!GetSyntaxError()) TokenToSyntaxError(aToken, TvqTokens(), 10);
  return false;
}

TvqToken* TvqProgram::NextToken() {
  TvqToken* token = FTokenIndex >= 0 && FTokenIndex < FParser->TokenCount()
                        ? FParser->GetTokenForIndex(FTokenIndex)
                        : nullptr;
  // The index moves on even past the end, where the answer is nil. CheckForError relies on this:
  // an index of 1 together with a nil token means that the very first read found nothing.
  ++FTokenIndex;
  return token;
}

TvqToken* TvqProgram::PriorToken() {
  // Steps back over the token read last and answers that same token: after token 4 has been read
  // the index is 5, it returns to 4, and NextToken delivers token 4 again. At index 0 it stays
  // put.
  if (FTokenIndex > 0) --FTokenIndex;
  return FTokenIndex < FParser->TokenCount() ? FParser->GetTokenForIndex(FTokenIndex) : nullptr;
}

bool TvqProgram::CheckForError(TvqToken* aToken, TvqToken* aPrevToken, TvqTokens aValidTokens,
                               Integer aErrorCode) {
  if (aToken) {
    if (!aValidTokens.Contains(aToken->TokenType())) TokenToSyntaxError(aToken, aValidTokens, aErrorCode);
  } else {
    // No token at all: the header ends silently on the first read.
    if (FTokenIndex == 1) return true;
    // When the text stops too early, the previous token is reported twice: once with the kinds
    // that were expected after it, and once with code 12.
    if (aPrevToken) TokenToSyntaxError(aPrevToken, aValidTokens, aErrorCode);
    TokenToSyntaxError(aPrevToken, aValidTokens, 12);
  }
  // The answer covers the whole program, not just this token, so an error filed earlier by another
  // reader also stops the caller.
  return GetSyntaxError();
}

void TvqProgram::TokenToSyntaxError(TvqToken* aToken, TvqTokens aValidTokens, Integer aErrorCode) {
  TvqSyntaxError* error = TvqSyntaxError::CreateError();
  error->SetMsg(vqErrorMessageForCode(aToken, aValidTokens, aErrorCode));
  error->SetErrorCode(aErrorCode);
  if (aToken) {
    error->SetSource(aToken->AsString());
    error->SetLineNo(aToken->LineStart());
    error->SetCharPos(aToken->CharPos());
  }
  // The constructor has already set the child type of an error, so setting the parent is enough to
  // file it. Without a token the line and position stay 0.
  error->SetParent(this);
}

bool TvqProgram::TokenToValue(TvqToken* aToken, TvqValue*& aValue) {
  aValue = nullptr;
  if (!aToken) return false;
  const TvqDataType dataType = aToken->DataType();
  // Class types leave before the general path, since their value comes from the registered
  // factory. Without a factory the answer is false and aValue stays nil.
  if (dataType == daClass) {
    if (TvqClassValueFactory factory = vqGetClassValueFactory())
      aValue = factory(TvqRTTIClassRegistry::GetClass(aToken->AsString()));
    return aValue != nullptr;
  }
  TOwned<TvqValue> value;
  if (!vqDataTypeToValue(dataType, value) || !value) return false;
  // The data type says only that this is an enumeration; which one is known from the token's text,
  // so the name is stored in the value.
  if (dataType == daEnum)
    if (auto* enumValue = dynamic_cast<TvqEnumValue*>(value.get()))
      enumValue->SetTypeName(aToken->AsString());
  aValue = value.release();
  return true;
}

// On success the caller receives a new value object; on failure aValue is nil. Kinds without a
// literal form, such as daClass, end in the default branch.
bool TvqProgram::LiteralToValue(TvqToken* aToken, TvqValue*& aValue) {
  aValue = nullptr;
  if (!aToken) return false;
  switch (aToken->DataType()) {
    case daInteger:
      aValue = TvqIntegerValue::CreateValue(aToken->AsInteger());
      break;
    case daSingle:
      aValue = TvqSingleValue::CreateValue(static_cast<Single>(aToken->AsFloat()));
      break;
    case daDouble:
      aValue = TvqDoubleValue::CreateValue(aToken->AsFloat());
      break;
    case daExtended:
      aValue = TvqExtendedValue::CreateValue(aToken->AsFloat());
      break;
    case daCurrency:
      aValue = TvqCurrencyValue::CreateValue(DoubleToCurrency(aToken->AsFloat()));
      break;
    case daChar:
      aValue = TvqCharValue::CreateValue(aToken->AsChar());
      break;
    case daString:
      aValue = TvqStringValue::CreateValue(aToken->AsString());
      break;
    case daBoolean:
      aValue = TvqBooleanValue::CreateValue(aToken->AsInteger() == 1);
      break;
    case daEnum: {
      // The ordinal comes from the token itself, but only a word token knows the name of its
      // enumeration. For another kind of token the type name is left empty.
      const auto* word = dynamic_cast<const TvqWordToken*>(aToken);
      aValue = TvqEnumValue::CreateValue(word ? word->EnumTypeName() : String(), aToken->AsInteger());
      break;
    }
    case daInt64:
      aValue = TvqInt64Value::CreateValue(aToken->AsInt64());
      break;
    default:
      return false;
  }
  return aValue != nullptr;
}

}  // namespace quillary
