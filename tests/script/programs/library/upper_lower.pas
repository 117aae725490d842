// Case mapping follows the locale, beyond A to Z.
function F: String;
begin
  Result := UpperCase('abcé') + '|' + LowerCase('ÄBC');
end;
// expect: ABCÉ|äbc
