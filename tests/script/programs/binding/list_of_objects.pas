function Pointers: Integer;
var
  L: TList;
  A: TStringList;
  i: Integer;
begin
  L := TList.Create;
  A := TStringList.Create;
  L.Add(A);
  L.Add(nil);
  L.Add(A);
  L.Move(0, 1);
  i := L.Remove(A);
  Result := i * 10 + L.Count;
  L.Clear;
  Result := Result * 10 + L.Count;
  L.Free;
  A.Free;
end;
// expect: 120
