procedure P;
var
  L: TkwTestLabel;
begin
  L.Caption.Length := 1;
end;
// expect error: -1 5:11 Expected: ';', ':=' or 'end', but found '.' instead.
