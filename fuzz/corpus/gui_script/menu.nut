this.Count = this.Count + 1;
this.Text = "menu" + this.Count;
local ok = this.IsNamed(this.Named());
this.Pair("x", this.Step(1, 2, this.Link));
if (this.IsOn()) this.Toggle(false); else this.Toggle(true);
this.Zoom(1.5); this.Take(this); this.Poke(this.Byte + this.Short);
return ok && this.Link.Count >= 0;
