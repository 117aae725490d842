procedure P;
var
  L: TStringList;
begin
  L.NoSuchMember := 1;
end;
// expect error: -1 5:4 Expected: identifier, number, string, type, '(', '[', ';', '.', ':=' or 'end', but found 'NoSuchMember' instead.
