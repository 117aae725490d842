function Items: Integer;
var
  L: TObjectList;
  A, B: TStringList;
begin
  L := TObjectList.Create;
  A := TStringList.Create;
  B := TStringList.Create;
  A.Add('a');
  B.Add('b');
  L.Add(A);
  L.Insert(0, B);
  Result := 0;
  if (L[0] = B) and (L.Items[1] = A) and (L.Count = 2) then
    Result := 1;
  L.Exchange(0, 1);
  if (L.First = A) and (L.Last = B) and (L.IndexOf(B) = 1) then
    Result := Result + 10;
  if TStringList(L[0]).Strings[0] = 'a' then
    Result := Result + 100;
  // Extract hands A back; the list still owns B and frees it with itself.
  if L.OwnsObjects then
    Result := Result + 1000;
  if L.Extract(A) = A then
    Result := Result + 10000;
  if L.Count = 1 then
    Result := Result + 100000;
  A.Free;
  L.Free;
end;
// expect: 111111
