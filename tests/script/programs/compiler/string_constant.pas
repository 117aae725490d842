function F: String;
const x = -5; y = 'abc';
begin
  Result := y;
end;
// expect: abc
