SELECT * FROM t WHERE a = :a AND b = ':not' AND c::int = :"c d" -- :no
/* :no */ OR e = :a