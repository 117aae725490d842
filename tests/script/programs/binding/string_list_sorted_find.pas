function Found: Integer;
var
  L: TStringList;
  i: Integer;
begin
  L := TStringList.Create;
  L.CommaText := 'pear,apple,fig';
  L.Sorted := True;
  L.Duplicates := dupIgnore;
  L.Add('fig');
  i := -1;
  Result := 0;
  if L.Find('fig', i) then
    Result := i * 100;
  if not L.Find('banana', i) then
    Result := Result + i * 10;
  if L.Sorted and (L.Count = 3) and (L.Duplicates = dupIgnore) and (L[0] = 'apple') then
    Result := Result + 1;
  L.Free;
end;
// expect: 111
