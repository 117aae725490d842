// Only the letters A to Z fold; the sign is clamped to -1, 0 or 1.
function F: String;
begin
  Result := IntToStr(CompareText('abc', 'ABC')) + '|' + IntToStr(Max(-1, Min(1, CompareText('a', 'B')))) + '|' + IntToStr(Max(-1, Min(1, CompareText('é', 'É'))));
end;
// expect: 0|-1|1
