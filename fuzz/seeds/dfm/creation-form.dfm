object FormName: TFormName
  Width = 200
  Height = 150
  Caption = 'FormName'
  Position = poDefaultPosOnly
end
