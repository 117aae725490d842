function Lookups: Boolean;
var
  L: TkwLookupList;
begin
  L := TkwLookupList.Create;
  L.Add('plain');
  Result := not L.HasNameValuePairs;
  L.Values['a'] := '1';
  Result := Result and L.HasNameValuePairs and (L.Values['a'] = '1') and (L.LookupSettings <> nil);
  Result := Result and (L is TkwLookupList) and (L is TStringList);
  L.Free;
end;
// expect: True
