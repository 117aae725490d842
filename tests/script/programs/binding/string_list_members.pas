function Lines: String;
var
  L: TStringList;
begin
  L := TStringList.Create;
  L.Add('b');
  L.Append('a');
  L[0] := 'c';
  L.Strings[1] := L[1] + 'x';
  L.Values['k'] := 'v';
  L.Names[2] := 'ignored';
  L.ValueFromIndex[2] := 'w';
  L.Insert(0, 'first');
  L.Move(0, 3);
  Result := L.CommaText + ' ' + L.Values['k'] + ' ' + L.Names[2] + ' ' + L.ValueFromIndex[2];
  L.Free;
end;
// expect: c,ax,k=w,first w k w
