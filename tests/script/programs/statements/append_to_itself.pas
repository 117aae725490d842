// A variable that is its own left operand: characters, texts, itself and a longer chain, and the
// function's result, all built where they stand.
function F: String;
var s, t: String;
  c: Char;
  i: Integer;
begin
  s := '';
  c := 'b';
  for i := 1 to 3 do
    s := s + 'a';
  s := s + c;
  s := s + s;
  t := 'x';
  t := t + s + 'y';
  s := s + 'z';
  Result := '';
  Result := Result + t;
  Result := Result + '|' + s;
end;
// expect: xaaabaaaby|aaabaaabz
