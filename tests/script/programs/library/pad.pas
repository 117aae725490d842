// Padding never shortens the text.
function F: String;
begin
  Result := PadLeft('ab', 5, '*') + '|' + PadRight('ab', 5, '*') + '|' + PadLeft('abcdef', 3, '*') + '|' + PadRight('abc', -1, '*');
end;
// expect: ***ab|ab***|abcdef|abc
